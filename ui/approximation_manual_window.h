// TForm51, the root approximation manual: static text on how to run root
// approximation and manage its results with the commands of TForm2's
// "求根结果" menu, and what rtresult files are. Opened from the help window.
//
// The controls are built when the window is first shown.
#pragma once

#include <QWidget>

namespace radexo::ui {

class TForm51 : public QWidget {
    Q_OBJECT
public:
    TForm51();

    void setVisible(bool visible) override;

private:
    void ensureBuilt();
    void createControls();

    bool built_ = false;
};

}  // namespace radexo::ui
