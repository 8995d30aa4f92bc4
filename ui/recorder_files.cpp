// The recorders' record file commands: open, save, append, and the question
// before unsaved rows are lost.
#include "core/record_file.h"
#include "ui/platform.h"
#include "ui/recorder_window.h"
#include "ui/recovery_journal_writer.h"
#include "ui/utf8.h"

namespace radexo::ui {

// The table now holds what the file at `path` holds: nothing is unsaved, and
// the recovery journal has nothing left to keep.
void RecorderWindow::markSavedAs(const std::string& path) {
    // The journal reads unsaved_ and currentFile_ through the callbacks the constructor gave it,
    // so both are set here before it is ended.
    unsaved_ = false;
    history_.MarkClean();
    currentFile_ = path;
    journal_->end();
}

void RecorderWindow::readingClick() {
    const std::optional<QString> name = AskOpenFileName(openDialog_);
    if (!name)
        return;
    OpenFile(*name);
}

void RecorderWindow::OpenFile(const QString& fileName) {
    OpenFile(FilePath(fileName));
}

void RecorderWindow::OpenFile(const std::string& path) {
    // When reading fails, runTableCommand shows the message and returns false. The table is still
    // refreshed in full, but unsaved_ is then left set.
    const bool opened = runTableCommand([this, &path] { OpenRecordFile(table_, path); });
    TableChange change = TableChange::AllRows();
    // The file brings its own format, title and intro, so the change asks refresh to run
    // applyFormat and refreshTitleAndIntro as well.
    change.format = change.texts = true;
    apply(change);
    // The table now holds what the file holds.
    if (opened)
        markSavedAs(path);
}

void RecorderWindow::savingClick() {
    save();
}

bool RecorderWindow::save() {
    const std::optional<QString> name = AskSaveFileName(saveDialog_);
    if (!name)
        return false;
    bool saved = false;
    // If SaveRecordFile throws, the lines after it are skipped. saved stays false and the window
    // stays unsaved.
    Guarded([this, &name, &saved] {
        SaveRecordFile(table_, FilePath(*name));
        saved = true;
        markSavedAs(FilePath(*name));
        ShowInformation(QStringLiteral("保存记录"), ToQString(facts_.savedText));
    });
    return saved;
}

bool RecorderWindow::mayClose() {
    if (!unsaved_)
        return true;
    const QString text = ToQString(facts_.initialTitle) +
                         QStringLiteral("中的记录已更改，尚未保存。是否在退出前保存？");
    switch (AskSaveChanges(text)) {
        case SaveChoice::Save:
            // Closing goes ahead only if the save dialog is not cancelled and the file is written.
            return save();
        case SaveChoice::Discard:
            // The rows are given up, so the journal has nothing left to keep.
            journal_->end();
            return true;
        case SaveChoice::Cancel:
            break;
    }
    return false;
}

void RecorderWindow::addingClick() {
    const std::optional<QString> name = AskOpenFileName(openDialog_);
    if (!name)
        return;
    const bool applyFormat = AskQuestion(QStringLiteral("提示"), ToQString(facts_.formatQuestion));
    const bool applyTitle = AskQuestion(QStringLiteral("提示"), ToQString(facts_.titleQuestion));
    AppendFile(*name, applyFormat, applyTitle);
}

void RecorderWindow::AppendFile(const QString& fileName, bool applyFormatToo,
                                bool applyTitleAndIntro) {
    const Whole before = table_.rowCount();
    // refresh sets unsaved_ for any change that is not empty, so the earlier state is kept to put
    // back if the append fails.
    const bool unsaved = unsaved_;
    const bool appended = runTableCommand(
        [&] { AppendRecordFile(table_, FilePath(fileName), applyFormatToo, applyTitleAndIntro); });
    TableChange change;
    // Only rows beyond the old count are reported, numbered from 1. For example, 9 rows before and
    // 13 after give inserted rows 10 to 13. When no rows are added, nothing is inserted, but the
    // format and texts still refresh.
    if (table_.rowCount() > before)
        change.inserted = {before + 1, table_.rowCount()};
    change.format = change.texts = true;
    apply(change);
    if (!appended)
        unsaved_ = unsaved;
}

}  // namespace radexo::ui
