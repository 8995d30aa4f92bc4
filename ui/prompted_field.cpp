#include "ui/prompted_field.h"

#include "core/field_text.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>

namespace radexo::ui {

void SetTextColour(QLineEdit* field, const QColor& colour) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, colour);
    field->setPalette(palette);
}

QColor TextColour(const QLineEdit* field) {
    return field->palette().color(QPalette::Text);
}

void ClearPrompt(QLineEdit* field, const QString& prompt) {
    if (field->text() == prompt) {
        field->setText(QString());
        SetTextColour(field, kTextColour);
    }
}

void RestorePrompt(QLineEdit* field, const QString& prompt) {
    if (field->text().isEmpty()) {
        field->setText(prompt);
        SetTextColour(field, kPromptColour);
    }
}

bool DecimalKeyFilter(QChar typed, const QString& text) {
    return DecimalKeyAccepts(typed.unicode(), text.toStdString());
}

bool DigitKeyFilter(QChar typed) {
    return DigitKeyAccepts(typed.unicode());
}

bool NoKeyFilter(QChar typed) {
    return NoKeyAccepts(typed.unicode());
}

QChar TypedCharacter(const QKeyEvent& event) {
    const int key = event.key();
    // Tab moves the focus and Delete edits without typing a character.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete)
        return QChar();
    const Qt::KeyboardModifiers mods = event.modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A &&
        key <= Qt::Key_Z)
        return QChar(char16_t(key - Qt::Key_A + 1));
    if (key == Qt::Key_Backspace)
        return QChar(char16_t(8));
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QChar(char16_t(13));
    const QString text = event.text();
    if (text.isEmpty())
        return QChar();
    return text.front();
}

bool IsFocusMoveInsideWindow(Qt::FocusReason reason) {
    switch (reason) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason:
            return true;
        default:
            // Another window activated, a popup or the menu bar: the focus
            // comes back to the same control later without leaving it.
            return false;
    }
}

namespace {

// Set on a window from its first activation until the events of that
// activation are delivered: the focus Qt gives its first control then counts
// as entering it.
constexpr char kFirstActivation[] = "radexoFirstActivation";

class FirstActivation : public QObject {
public:
    FirstActivation(QWidget* window, QWidget* first) : QObject(window), first_(first) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) {
            watched->removeEventFilter(this);
            auto* window = static_cast<QWidget*>(watched);
            // Qt gives the focus to the first control in tab order right after
            // this event; the control's own field handlers see the flag.
            window->setProperty(kFirstActivation, true);
            QMetaObject::invokeMethod(
                this,
                [this, window] {
                    window->setProperty(kFirstActivation, false);
                    // Focus moved elsewhere by code before the first showing:
                    // the first control takes it now, as a move in the window.
                    if (first_ && window->isActiveWindow() && !window->focusWidget())
                        first_->setFocus(Qt::OtherFocusReason);
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> first_;
};

bool TakeFirstActivation(QWidget* field) {
    QWidget* window = field->window();
    if (!window->property(kFirstActivation).toBool())
        return false;
    window->setProperty(kFirstActivation, false);
    return true;
}

}  // namespace

FieldEvents::FieldEvents(QWidget* field, FocusHandler onEnter, FocusHandler onExit,
                         KeyHandler onKeyPress)
    : QObject(field),
      onEnter_(std::move(onEnter)),
      onExit_(std::move(onExit)),
      onKeyPress_(std::move(onKeyPress)) {
    field->installEventFilter(this);
}

bool FieldEvents::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            const bool entered = IsFocusMoveInsideWindow(reason) ||
                                 (reason == Qt::ActiveWindowFocusReason &&
                                  TakeFirstActivation(static_cast<QWidget*>(watched)));
            if (onEnter_ && entered)
                onEnter_();
            break;
        }
        case QEvent::FocusOut:
            if (onExit_ && IsFocusMoveInsideWindow(static_cast<QFocusEvent*>(event)->reason()))
                onExit_();
            break;
        case QEvent::KeyPress: {
            if (!onKeyPress_)
                break;
            QChar key = TypedCharacter(*static_cast<QKeyEvent*>(event));
            if (key.isNull())
                break;
            onKeyPress_(key);
            if (key.isNull())
                return true;  // discarded
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void EnterOnFirstActivation(QWidget* window, QWidget* first) {
    new FirstActivation(window, first);
}

}  // namespace radexo::ui
