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
// Key filters see typed characters: key presses, and each character an input
// method commits. Keys that produce no character (arrows, Delete, Shift+Insert)
// and text pasted through the context menu pass unfiltered, except that the
// full-width digits, minus and full stops that Chinese input methods type are
// taken as their ASCII forms wherever the filter keeps those. Control keys
// count as the characters they type (Ctrl+V is 0x16).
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

// Which full-width forms (AsciiForm) a filtered box takes as ASCII in text
// that is pasted or set: those whose ASCII character its filter can keep.
enum class AsciiForms { DigitsAndSigns, Digits, None };

// Replaces in `text` the full-width forms that `forms` names by their ASCII
// characters; the length stays the same.
void ToAsciiForms(QString& text, AsciiForms forms);

// Sends `text` to `receiver` one character at a time as key presses, each to
// whatever then has the focus inside `receiver` (a cell editor it opened),
// so that every character meets the key filters as a typed one would.
void TypeText(QWidget* receiver, const QString& text);

// Whether an input method event commits text; if so, the event's preedit
// part (without the commit) goes to `receiver` at once and the committed text
// is typed into it key by key. Returns true when the event was handled so.
bool TypeCommittedText(QWidget* receiver, QEvent* event);

// Connects a box's focus entry, focus exit and typed characters to handlers.
// The key handler receives the character (full-width forms already taken as
// ASCII) and sets it to a null QChar to discard it. Characters that input
// methods commit meet the handler one by one, as typed ones do. A QLineEdit
// with a key handler also takes the full-width forms of `forms` as ASCII in
// pasted text, and of a pasted text with line breaks keeps the first line.
// Lives as long as the box (it is the box's child).
class FieldEvents : public QObject {
    Q_OBJECT
public:
    using FocusHandler = std::function<void()>;
    using KeyHandler = std::function<void(QChar& key)>;

    FieldEvents(QWidget* field, FocusHandler onEnter, FocusHandler onExit, KeyHandler onKeyPress,
                AsciiForms forms = AsciiForms::DigitsAndSigns);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusHandler onEnter_;
    FocusHandler onExit_;
    KeyHandler onKeyPress_;
};

// Installs on a QLineEdit a validator that takes `forms` as ASCII in every
// text the box receives (pastes included); it refuses nothing.
void TakeAsciiForms(QLineEdit* field, AsciiForms forms);

// Filters one key press through `handler`: returns true when the event is
// used up (discarded, or sent again as its ASCII form).
bool FilterKeyPress(QObject* receiver, QKeyEvent* event,
                    const std::function<void(QChar& key)>& handler);

// Whether a focus change with this reason is a move inside the window.
bool IsFocusMoveInsideWindow(Qt::FocusReason reason);

// At the window's first activation the focus goes to `first`, and that counts
// as entering it. Later activations give the focus back without entering.
void EnterOnFirstActivation(QWidget* window, QWidget* first);

}  // namespace radexo::ui
