/*
 * Turns a plain-text QLabel into a keyboard and mouse link that emits activated, and registers,
 * once per process, an accessibility factory that presents a LinkLabel as a link with a single
 * press action. Mouse, keyboard and the screen reader's action all end in activate, so one signal
 * connection serves them all; focus changes repaint so paintEvent can add or drop the focus frame.
 */
#include "ui/link_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <mutex>

namespace radexo::ui {

namespace {

// What a screen reader sees: a link named by its text, whose one action
// activates it.
class LinkAccessible : public QAccessibleWidget {
public:
    explicit LinkAccessible(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            // An explicit accessible name wins; without one the visible text is read.
            return name.isEmpty() ? static_cast<LinkLabel*>(widget())->text() : name;
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override {
        if (action == pressAction())
            static_cast<LinkLabel*>(widget())->activate();
    }
};

QAccessibleInterface* LinkFactory(const QString& className, QObject* object) {
    // Matches the exact class name, and only for widgets; any other class gets no interface from
    // this factory.
    if (className == QLatin1String(LinkLabel::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new LinkAccessible(static_cast<LinkLabel*>(object));
    return nullptr;
}

}  // namespace

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    static std::once_flag once;
    // The factory is installed by the first link made, once however many links follow.
    std::call_once(once, [] { QAccessible::installFactory(LinkFactory); });
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setTextFormat(Qt::PlainText);
    // The link colour of the window it sits in: a style sheet there keeps
    // the label itself from inheriting it.
    QPalette colours = palette();
    // Without a parent the label keeps its own palette's link colour.
    colours.setColor(QPalette::WindowText,
                     (parent ? parent->palette() : colours).color(QPalette::Link));
    setPalette(colours);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

void LinkLabel::activate() {
    emit activated();
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms the click; a right or middle press disarms it.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A press that ends outside the link is taken back, as with a button.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        activate();
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // Auto-repeat is ignored, so holding Enter activates once, yet the repeats are still
            // accepted and do not reach the label.
            if (!event->isAutoRepeat())
                activate();
            event->accept();
            return;
        default:
            QLabel::keyPressEvent(event);
    }
}

void LinkLabel::paintEvent(QPaintEvent* event) {
    // The focus frame is drawn after the label's own painting, on top of it.
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void LinkLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    update();
}

void LinkLabel::focusOutEvent(QFocusEvent* event) {
    QLabel::focusOutEvent(event);
    update();
}

}  // namespace radexo::ui
