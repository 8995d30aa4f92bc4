// TForm5, the help window: what the program computes, its two recorders and
// root approximation in one screen each, the author's address, and two links
// that show the manuals TForm52 (recorders) and TForm51 (root approximation)
// from the WindowSet. The help window stays open beside them.
//
// The controls are built when the window is first shown, so start-up only
// pays for the main window.
#pragma once

#include <QWidget>

class QLabel;

namespace radexo::ui {

class LinkLabel;
class WindowSet;

class TForm5 : public QWidget {
    Q_OBJECT
public:
    explicit TForm5(WindowSet& windows);

    void setVisible(bool visible) override;

    // The links: the recorder manual and the root approximation manual.
    void Label11Click();
    void Label19Click();

private:
    void ensureBuilt();
    void createControls();
    void connectControls();

    WindowSet& windows_;
    bool built_ = false;
    LinkLabel* Label11_ = nullptr;
    LinkLabel* Label19_ = nullptr;
};

}  // namespace radexo::ui
