// TForm8 (add several rows) and TForm9 (delete several rows): two small
// modeless dialogs of the same build that serve both recorders. Each exists
// once; the recorder that opened it last (its caller tag, looked up when the
// button is pressed) is the one it changes.
//
// The window only reads its two fields, hands them with the held caller tag
// and row total to the core (core/row_range_dialogs.h), and applies the
// outcome: a warning box, the standard error box, or the changed table, after
// which the caller's grid and row count panel are refreshed and the dialog
// hides with its fields emptied.
#pragma once

#include <QString>
#include <QWidget>
#include <string_view>

#include "core/row_range_dialogs.h"
#include "ui/recorder_dialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace radexo::ui {

// What tells the two dialogs apart: names, texts and the core function.
struct RowRangeDesign {
    QString className;
    QString caption;
    QString groupCaption;
    struct Field {
        QString labelName;
        QString labelText;
        QString name;
        QString prompt;
        bool startsWithPrompt;  // shows its prompt, grey, when the program starts
    };
    Field left;
    Field right;
    // Which field the opener sets to the caller's current row.
    bool openerSetsLeft;
    QString buttonText;
    QString ruleNote;
    DialogOutcome (*run)(RecordTable& table, Whole rowTotal, std::string_view left,
                         std::string_view right);
};

class RowRangeDialog : public RecorderDialog {
    Q_OBJECT
public:
    // Stores the caller's tag and row count, writes the row count note, puts
    // the caller's current row into its position field, and shows the dialog.
    void openFrom(RecorderHost& caller, RecorderCommand command) override;

    // The button: checks, then the insertion or deletion.
    void addClick();

    Whole rowTotal() const { return rowTotal_; }

protected:
    RowRangeDialog(RecorderLookup lookup, const RowRangeDesign& design);

private:
    void createControls();
    void placeControls();
    void connectControls();

    const RowRangeDesign& design_;
    Whole rowTotal_ = 0;

    QGroupBox* GroupBox1_ = nullptr;
    QLabel* leftLabel_ = nullptr;
    QLineEdit* left_ = nullptr;
    QLabel* rightLabel_ = nullptr;
    QLineEdit* right_ = nullptr;
    QPushButton* add_ = nullptr;
    QLabel* attention_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* Label2_ = nullptr;
};

// Add several rows: addcount rows inserted at addlocation.
class TForm8 : public RowRangeDialog {
    Q_OBJECT
public:
    explicit TForm8(RecorderLookup lookup);
};

// Delete several rows: addbegin to addend.
class TForm9 : public RowRangeDialog {
    Q_OBJECT
public:
    explicit TForm9(RecorderLookup lookup);
};

}  // namespace radexo::ui
