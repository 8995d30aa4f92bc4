// TForm10 (batch constant value) and TForm11 (incrementing values): two small
// modeless dialogs that fill one operand column of a recorder's table over a
// range of rows, then recompute the result cells. Each exists once and serves
// both recorders: the recorder that opened it last (its caller tag, looked up
// in the window set when the button is pressed) is the one it fills.
//
// The opener hands over the column word ("底数", "指数", "被开方数" or
// "根指数"), which picks the column and is spliced into the captions, the
// notes, the value field's prompt and the messages. The captions and the
// prompt are rebuilt when the dialog is shown (FormShow), and also when an
// opener changes the word while the dialog is already shown, so the captions
// always name the column the fill will write.
//
// The window reads its fields, hands them to the core (core/batch_fill.h) and
// applies the outcome: a warning box, the rows to refresh (one model signal
// for the range, also when a number error ended the fill part-way, followed
// by the standard error box), or on success the refresh, then hiding and
// emptying its fields.
#pragma once

#include <QString>
#include <QWidget>

#include "core/batch_fill.h"
#include "ui/recorder_dialog.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace radexo::ui {

class BatchFillDialog : public RecorderDialog {
    Q_OBJECT
public:
    // Stores the caller tag, column word and row count, writes both notes,
    // turns the value field grey, puts the caller's current row into the
    // start row field, and shows the dialog.
    void openFrom(RecorderHost& caller, RecorderCommand command) override;

    // The button "增加": checks, fill, batch recompute.
    void addClick();

    // Each time the dialog passes from hidden to shown: captions and the value
    // field's prompt from the column word.
    void FormShow();

    // The value field's prompted-field handlers; the prompt is built from the
    // column word held at that moment.
    void addvalueEnter();
    void addvalueExit();

    const QString& columnWord() const { return columnWord_; }
    Whole rowTotal() const { return rowTotal_; }

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    BatchFillDialog(RecorderLookup lookup, FillDialog dialog);

    // The operator and step fields of the incrementing values dialog.
    QComboBox* addbatchy_ = nullptr;
    QLineEdit* addbatchz_ = nullptr;

private:
    void createControls();
    void placeControls();
    void connectControls();
    QString valuePrompt() const;

    const FillDialog dialog_;
    QString columnWord_;
    Whole rowTotal_ = 0;
    // The word the captions were last built from.
    QString shownWord_;
    // The value field got its prompt at a show and has not had the focus since.
    bool promptSetOnShow_ = false;

    QGroupBox* GroupBox1_ = nullptr;
    QLabel* addvaluex_ = nullptr;
    QLineEdit* addvalue_ = nullptr;
    QLabel* addbatchx_ = nullptr;
    QLabel* addbeginx_ = nullptr;
    QLineEdit* addbegin_ = nullptr;
    QLabel* addendx_ = nullptr;
    QLineEdit* addend_ = nullptr;
    QPushButton* add_ = nullptr;
    QLabel* attention_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* Label2_ = nullptr;
};

// One value into every row of the range.
class TForm10 : public BatchFillDialog {
    Q_OBJECT
public:
    explicit TForm10(RecorderLookup lookup);
};

// A progression: a base, then each row the previous one combined with a step.
class TForm11 : public BatchFillDialog {
    Q_OBJECT
public:
    explicit TForm11(RecorderLookup lookup);
};

}  // namespace radexo::ui
