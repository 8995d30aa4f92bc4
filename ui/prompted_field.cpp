#include "ui/prompted_field.h"

#include "core/field_text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QValidator>
#include <algorithm>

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

void ToAsciiForms(QString& text, AsciiForms forms) {
    if (forms == AsciiForms::None)
        return;
    for (QChar& ch : text) {
        const char32_t ascii = AsciiForm(ch.unicode());
        if (ascii == ch.unicode())
            continue;
        if (forms == AsciiForms::Digits && !(ascii >= U'0' && ascii <= U'9'))
            continue;
        ch = QChar(char16_t(ascii));
    }
}

namespace {

class AsciiFormsValidator : public QValidator {
public:
    AsciiFormsValidator(AsciiForms forms, bool singleLine, QObject* parent)
        : QValidator(parent), forms_(forms), singleLine_(singleLine) {}
    State validate(QString& input, int& pos) const override {
        if (singleLine_)
            KeepFirstLine(input, pos);
        ToAsciiForms(input, forms_);
        return Acceptable;
    }

private:
    // A line break reaches a one-line box only in pasted text (a number
    // copied from a spreadsheet ends in one): the box keeps the pasted text
    // up to its first line break and the text after the caret, as if only
    // the first line had been pasted.
    static void KeepFirstLine(QString& input, int& pos) {
        const auto isBreak = [](QChar c) {
            return c == QLatin1Char('\n') || c == QLatin1Char('\r');
        };
        const auto found = std::find_if(input.begin(), input.end(), isBreak);
        if (found == input.end())
            return;
        const int first = int(found - input.begin());
        if (pos > first) {
            input.remove(first, pos - first);
            pos = first;
        }
        // Whatever break is left lies after the caret: the text ends there.
        const auto rest = std::find_if(input.begin(), input.end(), isBreak);
        if (rest != input.end())
            input.truncate(rest - input.begin());
        pos = std::min(pos, int(input.size()));
    }

    AsciiForms forms_;
    bool singleLine_;
};

Qt::Key KeyOf(QChar ch) {
    if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
        return Qt::Key(Qt::Key_0 + (ch.unicode() - u'0'));
    if (ch == QLatin1Char('-'))
        return Qt::Key_Minus;
    if (ch == QLatin1Char('.'))
        return Qt::Key_Period;
    return Qt::Key_unknown;
}

// The widget inside `receiver` that has the window's focus, or `receiver`.
QWidget* FocusedPart(QWidget* receiver) {
    QWidget* focus = receiver->window()->focusWidget();
    if (focus && (focus == receiver || receiver->isAncestorOf(focus)))
        return focus;
    return receiver;
}

}  // namespace

void TakeAsciiForms(QLineEdit* field, AsciiForms forms) {
    if (forms != AsciiForms::None)
        field->setValidator(new AsciiFormsValidator(forms, false, field));
}

void TypeText(QWidget* receiver, const QString& text) {
    QPointer<QWidget> guard(receiver);
    for (QChar ch : text) {
        if (!guard)
            return;
        QWidget* target = FocusedPart(receiver);
        QKeyEvent press(QEvent::KeyPress, KeyOf(ch), Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &press);
    }
}

bool TypeCommittedText(QWidget* receiver, QEvent* event) {
    if (event->type() != QEvent::InputMethod)
        return false;
    auto* im = static_cast<QInputMethodEvent*>(event);
    if (im->commitString().isEmpty())
        return false;
    const QString committed = im->commitString();
    if (!im->preeditString().isEmpty() || !im->attributes().isEmpty()) {
        QInputMethodEvent preedit(im->preeditString(), im->attributes());
        QCoreApplication::sendEvent(receiver, &preedit);
    } else {
        // The composition ends: whatever preedit was shown goes away.
        QInputMethodEvent end;
        QCoreApplication::sendEvent(receiver, &end);
    }
    TypeText(receiver, committed);
    return true;
}

bool FilterKeyPress(QObject* receiver, QKeyEvent* event,
                    const std::function<void(QChar& key)>& handler) {
    // One key event may carry several characters (a compose sequence or an
    // input method committing through key events): each meets the filter on
    // its own, or every one after the first would go in unchecked.
    if (event->text().size() > 1 &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        if (auto* widget = qobject_cast<QWidget*>(receiver)) {
            TypeText(widget, event->text());
            return true;
        }
    }
    const QChar typed = TypedCharacter(*event);
    if (typed.isNull())
        return false;
    QChar key(char16_t(AsciiForm(typed.unicode())));
    handler(key);
    if (key.isNull())
        return true;  // discarded
    if (key != typed) {
        // A full-width form goes in as the ASCII character it stands for.
        QKeyEvent ascii(QEvent::KeyPress, KeyOf(key), event->modifiers(), QString(key));
        QCoreApplication::sendEvent(receiver, &ascii);
        return true;
    }
    return false;
}

FieldEvents::FieldEvents(QWidget* field, FocusHandler onEnter, FocusHandler onExit,
                         KeyHandler onKeyPress, AsciiForms forms)
    : QObject(field),
      onEnter_(std::move(onEnter)),
      onExit_(std::move(onExit)),
      onKeyPress_(std::move(onKeyPress)) {
    field->installEventFilter(this);
    if (auto* line = qobject_cast<QLineEdit*>(field); line && onKeyPress_)
        line->setValidator(new AsciiFormsValidator(forms, true, line));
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
        case QEvent::KeyPress:
            if (onKeyPress_ && FilterKeyPress(watched, static_cast<QKeyEvent*>(event), onKeyPress_))
                return true;
            break;
        case QEvent::InputMethod:
            if (onKeyPress_ && TypeCommittedText(static_cast<QWidget*>(watched), event))
                return true;
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void EnterOnFirstActivation(QWidget* window, QWidget* first) {
    new FirstActivation(window, first);
}

}  // namespace radexo::ui
