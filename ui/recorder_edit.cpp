// The recorder's "编辑" menu and its text for and from other programs: undo
// and redo through the table's history, the paste of a block, and CSV in and
// out.
#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <new>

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

namespace {

// A paste or an import: its outcome, then the note on rows that had more
// fields than the table takes. Memory running out while the text is read
// ends the command before the table changes, with a box saying so.
template <class Read>
void ApplyText(RecorderWindow* window, const QString& caption, const QString& outOfMemory,
               Read&& read) {
    std::optional<TextOutcome> outcome;
    try {
        outcome = read();
    } catch (const std::bad_alloc&) {
        ShowWarning(outOfMemory);
        return;
    }
    ApplyOutcome(window, *outcome);
    if (outcome->note && !outcome->warning)
        ShowInformation(caption, ToQString(*outcome->note));
}

}  // namespace

void RecorderWindow::pasteClick() {
    const QModelIndex current = tavke_ ? tavke_->currentIndex() : QModelIndex();
    const int column = current.isValid() ? current.column() : 1;
    ApplyText(this, QStringLiteral("粘贴"),
              QStringLiteral("内存不足，无法粘贴剪贴板中的内容。表格没有改动。"), [&] {
                  std::string text;
                  {
                      // The clipboard's copy goes before the paste holds its own.
                      const QString clipboard = QGuiApplication::clipboard()->text();
                      if (clipboard.isEmpty())
                          return TextOutcome();
                      text = ToUtf8(clipboard);
                  }
                  return PasteText(table_, table_.currentRow(), column, std::move(text));
              });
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
    } catch (const std::bad_alloc&) {
        ShowWarning(QStringLiteral("内存不足，无法读取这个CSV文件。表格没有改动。"));
        return;
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
        return;
    }
    ApplyText(this, QStringLiteral("导入CSV"),
              QStringLiteral("内存不足，无法导入这个CSV文件。表格没有改动。"),
              [&] { return ImportCsv(table_, std::move(bytes)); });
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
