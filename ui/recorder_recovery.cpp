// A recorder's table restored from a recovery journal.
#include <QFile>
#include <vector>

#include "ui/recorder_window.h"
#include "ui/recovery_journal_writer.h"

namespace radexo::ui {

void RecorderWindow::RestoreTable(const RecordTable& restored, const std::string& fileName,
                                  HeldJournal held) {
    endEditStep();
    std::vector<RecordTable::Row> rows;
    rows.reserve(static_cast<size_t>(restored.rowCount()));
    for (Whole r = 1; r <= restored.rowCount(); ++r)
        rows.push_back(restored.row(r));
    // The journal's reader has checked the format and the rows against the
    // table's limits.
    table_.SetFormatAndRows(restored.format(), std::move(rows));
    table_.setTitle(restored.title());
    table_.setIntroLine(restored.introLine());
    TableChange change = TableChange::AllRows();
    change.format = change.texts = true;
    apply(change);
    // Nothing to take back to: the table before was no work of the user's,
    // and no state of the history is what the file holds.
    history_.Clear();
    refreshUndoCommands();
    unsaved_ = true;
    currentFile_ = fileName;
    if (!fileName.empty())
        saveDialog_.fileName = QFile::decodeName(QByteArray::fromStdString(fileName));
    journal_->adopt(std::move(held));
}

}  // namespace radexo::ui
