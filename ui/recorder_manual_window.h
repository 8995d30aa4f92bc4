// TForm52, the manual of the power recorder and the root recorder: static
// text on every command of the recorders' menus (TForm3, TForm4) with its
// menu, caption and shortcut, in twelve groups and a closing note. Opened
// from the help window.
//
// The controls are built when the window is first shown.
#pragma once

#include <QWidget>

namespace radexo::ui {

class TForm52 : public QWidget {
    Q_OBJECT
public:
    TForm52();

    void setVisible(bool visible) override;

private:
    void ensureBuilt();
    void createControls();

    bool built_ = false;
};

}  // namespace radexo::ui
