// Prompted numeric fields and the key filters of the number fields.
//
// A prompt is the edit box's real text, shown in grey while the box is empty
// and unfocused: ClearPrompt runs when the focus enters the box, RestorePrompt
// when it leaves. Only focus moves inside a window count as entering and
// leaving; switching to another window and back does not, and neither do the
// menu bar or a context menu taking the focus for a moment. A window's first
// activation gives the focus to its first control, and that counts (see
// EnterOnFirstActivation).
//
// Key filters see typed characters only: keys that produce no character
// (arrows, Delete, Shift+Insert) and text pasted through the context menu pass
// untouched. Control keys count as the characters they type (Ctrl+V is 0x16).
#pragma once

#include <QChar>
#include <QColor>
#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;
class QKeyEvent;

namespace radexo::ui {

inline const QColor kPromptColour{128, 128, 128};
inline const QColor kTextColour{0, 0, 0};

// Text colour of a box; changes only through these and the prompt behaviours.
void SetTextColour(QLineEdit* field, const QColor& colour);
QColor TextColour(const QLineEdit* field);

// Focus entry: a box holding exactly its prompt becomes empty and black.
void ClearPrompt(QLineEdit* field, const QString& prompt);
// Focus exit: an empty box gets its prompt back, in grey.
void RestorePrompt(QLineEdit* field, const QString& prompt);

// The key filters: true when the typed character passes into the box whose
// whole current text (selection included) is `text`.
bool DecimalKeyFilter(QChar typed, const QString& text);
bool DigitKeyFilter(QChar typed);
bool NoKeyFilter(QChar typed);

// The character a key press types, or a null QChar for a key that types
// nothing (cursor keys, Delete, Tab, which moves the focus).
QChar TypedCharacter(const QKeyEvent& event);

// Connects a box's focus entry, focus exit and typed characters to handlers.
// The key handler receives the character and sets it to a null QChar to
// discard it. Lives as long as the box (it is the box's child).
class FieldEvents : public QObject {
    Q_OBJECT
public:
    using FocusHandler = std::function<void()>;
    using KeyHandler = std::function<void(QChar& key)>;

    FieldEvents(QWidget* field, FocusHandler onEnter, FocusHandler onExit, KeyHandler onKeyPress);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusHandler onEnter_;
    FocusHandler onExit_;
    KeyHandler onKeyPress_;
};

// Whether a focus change with this reason is a move inside the window.
bool IsFocusMoveInsideWindow(Qt::FocusReason reason);

// At the window's first activation the focus goes to `first`, and that counts
// as entering it. Later activations give the focus back without entering.
void EnterOnFirstActivation(QWidget* window, QWidget* first);

}  // namespace radexo::ui
