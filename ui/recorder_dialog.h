// The contract between the recorders and their dialogs (TForm6..TForm12).
//
// A recorder opens a dialog with a RecorderCommand and itself as a
// RecorderHost; the dialog stores what it needs from the host at that moment
// (its caller tag or kind word, row count, column word, current row) and shows
// itself. When the user confirms, the dialog finds its recorder again through
// a RecorderLookup by what it stored (the last recorder to open it is the one
// it works on, even while hidden), calls the core, and hands the core's one
// outcome to `finish`: a warning box, the standard error box, and whatever
// change the core made goes to the host's `apply`, the only way a recorder's
// window is refreshed. A dialog sees the recorder only through RecorderHost.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/record_table.h"
#include "core/table_change.h"

namespace radexo::ui {

// The recorders' menu commands that open a dialog.
enum class RecorderCommand {
    AddRows,                  // "添加多行"
    DeleteRows,               // "删除多行"
    RowHeight,                // "设置行高"
    ColumnWidths,             // "设置列宽"
    TableHeight,              // "设置表格高度"
    TableWidth,               // "设置表格宽度"
    FirstColumnConstant,      // "数据" → first column → "批量添加值"
    FirstColumnProgression,   // "数据" → first column → "递增添加值"
    SecondColumnConstant,     // "数据" → second column → "批量添加值"
    SecondColumnProgression,  // "数据" → second column → "递增添加值"
    Properties,               // "属性"
};

// What a dialog sees of a recorder.
class RecorderHost {
public:
    virtual ~RecorderHost() = default;
    virtual RecordTable& table() = 0;
    RecorderKind kind() { return table().kind(); }
    // Refreshes the recorder's window after its table changed.
    virtual void apply(const TableChange& change) = 0;
    // The window's outer size, for the dialogs that lay it out.
    virtual QSize outerSize() const = 0;
};

// The recorder of a kind.
using RecorderLookup = std::function<RecorderHost*(RecorderKind)>;

class RecorderDialog : public QWidget {
    Q_OBJECT
public:
    // Stores what the dialog needs from `caller` and shows the dialog.
    virtual void openFrom(RecorderHost& caller, RecorderCommand command) = 0;

    // The caller tag ("Unit3", "Unit4") stored at the last opening.
    const QString& callerTag() const { return callerTag_; }

protected:
    explicit RecorderDialog(RecorderLookup lookup) : lookup_(std::move(lookup)) {}

    // The frame every dialog shares: name, caption and font before its
    // controls; after them a fixed size, centred on the desktop, with
    // `firstField` entered at the first activation.
    void beginBuild(const QString& className, const QString& caption, int fontPixels);
    void endBuild(int clientWidth, int clientHeight, QWidget* firstField);

    void setCallerTag(const QString& tag) { callerTag_ = tag; }
    // The recorder the stored caller tag names, or nullptr.
    RecorderHost* callerByTag() const;
    // The recorder a kind word names, or nullptr.
    RecorderHost* callerByKindWord(const QString& word) const;

    // Shows what the outcome says and applies its change to `caller`
    // (ApplyOutcome). Returns true when the command succeeded: the dialog
    // then hides.
    static bool finish(RecorderHost* caller, const DialogOutcome& outcome);

private:
    RecorderLookup lookup_;
    QString callerTag_;
};

// Applies an outcome's change to `host` (what the core changed before a
// number error stays changed and shows), then shows its warning or error.
// True when the command succeeded. Dialogs and the recorder's own commands
// (paste, CSV import) share it.
bool ApplyOutcome(RecorderHost* host, const DialogOutcome& outcome);

// The caller tag and kind word of a recorder.
QString CallerTagOf(RecorderHost& host);
QString KindWordOf(RecorderHost& host);

}  // namespace radexo::ui
