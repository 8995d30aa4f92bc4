// The recorder's "编辑" menu and its text for and from other programs: undo
// and redo through the table's history, the paste of a block, and CSV in and
// out.
#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

#include "core/table_text.h"
#include "core/text_file.h"
#include "ui/recorder_window.h"
#include "ui/utf8.h"

namespace radexo::ui {

// ---- undo and redo ---------------------------------------------------------------------

void RecorderWindow::recordStep(const TableChange& change) {
    editStep_ = false;
    history_.Commit(change.windowToTable);
    refreshUndoCommands();
}

void RecorderWindow::endEditStep() {
    if (!editStep_)
        return;
    editStep_ = false;
    history_.Commit();
    refreshUndoCommands();
}

void RecorderWindow::undoClick() {
    endEditStep();
    replay(history_.Undo());
}

void RecorderWindow::redoClick() {
    endEditStep();
    replay(history_.Redo());
}

void RecorderWindow::replay(const std::optional<TableChange>& change) {
    if (change) {
        refresh(*change);
        // The rows the step touched come into view with the current row.
        syncCurrentCell();
        // Back where the file was opened or saved is no change.
        unsaved_ = !history_.isClean();
    }
    refreshUndoCommands();
}

void RecorderWindow::refreshUndoCommands() {
    undo_->setEnabled(history_.canUndo() || editStep_);
    redo_->setEnabled(history_.canRedo() && !editStep_);
}

// ---- text for and from other programs ----------------------------------------------

void RecorderWindow::pasteBlock() {
    endEditStep();
    pasteClick();
}

void RecorderWindow::pasteClick() {
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    const QModelIndex current = tavke_ ? tavke_->currentIndex() : QModelIndex();
    const int column = current.isValid() ? current.column() : 1;
    ApplyOutcome(this, PasteText(table_, table_.currentRow(), column, ToUtf8(text)));
}

void RecorderWindow::importcsvClick() {
    const std::optional<QString> name = AskOpenFileName(csvDialog_);
    if (!name)
        return;
    // A file far larger than any table it could fill is not read at all.
    constexpr qint64 kMaxCsvBytes = qint64{256} << 20;
    if (QFileInfo(*name).size() > kMaxCsvBytes) {
        ShowWarning(QStringLiteral("CSV文件不能超过256MB！"));
        return;
    }
    std::string bytes;
    try {
        bytes = ReadWholeFile(FilePath(*name));
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
        return;
    }
    ApplyOutcome(this, ImportCsv(table_, bytes));
}

void RecorderWindow::exportcsvClick() {
    const std::optional<QString> name = AskSaveFileName(csvDialog_);
    if (!name)
        return;
    Guarded([this, &name] {
        WriteWholeFile(FilePath(*name), TableAsCsv(table_));
        ShowInformation(QStringLiteral("导出CSV"), QStringLiteral("CSV文件导出成功！"));
    });
}

}  // namespace radexo::ui
