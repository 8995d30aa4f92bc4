// A label that works as a link: a hand cursor over it, reachable with Tab,
// activated by a click or by Enter, Return or Space, drawn with a focus frame
// when it has the focus, and announced to screen readers as a link whose
// press action activates it.
#pragma once

#include <QLabel>

namespace radexo::ui {

class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, QWidget* parent);

    // Runs the link's command, as a click does.
    void activate();

signals:
    void activated();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool pressed_ = false;
};

}  // namespace radexo::ui
