// The recorders' recovery journals: kept while a table holds unsaved changes
// and read back as the table; ended by a save, by 不保存 and by clearing a
// saved table; rewritten as a snapshot when grown; offered back at start with
// 恢复 / 放弃 / 稍后决定; never taken from a program that still runs; put
// aside when bad.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "core/recovery_journal.h"
#include "support/ui_test.h"
#include "ui/calculator_window.h"
#include "ui/recorder_window.h"
#include "ui/recovery_journal_writer.h"
#include "ui/recovery_start.h"

namespace radexo::ui::test {
namespace {

namespace fs = std::filesystem;

struct Table {
    std::vector<RecordTable::Row> rows;
    TableFormat format;
    std::string title, introLine;
    bool operator==(const Table&) const = default;
};

Table Take(const RecordTable& table) {
    Table t{{}, table.format(), table.title(), table.introLine()};
    for (Whole r = 1; r <= table.rowCount(); ++r)
        t.rows.push_back(table.row(r));
    return t;
}

std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class RecoveryTest : public UiTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(state_.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(state_.path()));
        folder_ = JournalFolder();
        UiTest::SetUp();
    }

    // A cell written through the window's one change channel.
    static void edit(RecorderWindow* w, Whole row, const char* text) {
        w->table().ApplyEdit(1, row, text);
        w->apply(TableChange::Cells({row, row}));
    }

    // A journal such as a program that was killed leaves: nobody holds it.
    std::string leaveJournal(RecorderKind kind, const RecordTable& table,
                             const std::string& fileName, const char* name) {
        const std::string path = folder_ + "/" + name;
        WriteFile(path, JournalHeader(kind) + JournalSnapshot(table, fileName));
        return path;
    }

    static RecordTable Typed(RecorderKind kind) {
        RecordTable table(kind);
        table.SetDataRowCount(4);
        table.ApplyEdit(1, 2, "12");
        table.ApplyEdit(2, 2, "3");
        table.setTitle("第三课");
        table.setRowHeight(27);
        return table;
    }

    QTemporaryDir state_;
    std::string folder_;
};

TEST_F(RecoveryTest, TypedKeysReachAJournalThatReadsAsTheTable) {
    RecorderWindow* w = windows().form3();
    Activate(w);
    auto* grid = find<QWidget>(w, QStringLiteral("tavke"));
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Settle();
    w->journal().flush();
    const std::string path = w->journal().path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path().string(), state_.path().toStdString() + "/radexo");
    const JournalContent read = ReadJournalFile(path);
    EXPECT_EQ(read.table.cell(1, 1), "25");
    EXPECT_EQ(Take(read.table), Take(w->table()));
    EXPECT_EQ(read.fileName, "");
}

TEST_F(RecoveryTest, ASaveNotSavingAndClearingASavedTableEndTheJournal) {
    RecorderWindow* w = windows().form4();
    Activate(w);
    edit(w, 1, "8");
    w->journal().flush();
    ASSERT_EQ(Files(folder_).size(), 1u);

    QTemporaryDir files;
    const QString saved = files.path() + QStringLiteral("/课.kfini");
    platform_.answerSave(saved);
    w->savingClick();
    platform_.takeBoxes();  // 保存记录
    w->journal().flush();
    EXPECT_TRUE(Files(folder_).empty());

    // The journal of the table changed after its save names the file.
    edit(w, 2, "27");
    w->journal().flush();
    ASSERT_EQ(Files(folder_).size(), 1u);
    EXPECT_EQ(ReadJournalFile(w->journal().path()).fileName, saved.toStdString());

    // 清除 of the saved table: its file still holds everything.
    platform_.answerSave(saved);
    w->savingClick();
    platform_.takeBoxes();
    w->clearingClick();
    w->journal().flush();
    EXPECT_TRUE(Files(folder_).empty());
    edit(w, 1, "64");  // the next change starts one again
    w->journal().flush();
    EXPECT_EQ(Files(folder_).size(), 1u);

    platform_.answerSaveQuestion(SaveChoice::Discard);
    EXPECT_TRUE(w->mayClose());
    platform_.takeBoxes();
    w->journal().flush();
    EXPECT_TRUE(Files(folder_).empty());
}

TEST_F(RecoveryTest, UndoBackToTheSavedTableEndsTheJournal) {
    RecorderWindow* w = windows().form3();
    Activate(w);
    // Showing a recorder changes nothing of the user's: no journal.
    w->journal().flush();
    EXPECT_TRUE(Files(folder_).empty());
    edit(w, 1, "5");
    w->journal().flush();
    ASSERT_EQ(Files(folder_).size(), 1u);
    w->undoClick();
    w->journal().flush();
    EXPECT_TRUE(Files(folder_).empty());
}

TEST_F(RecoveryTest, AGrownJournalIsRewrittenAsASnapshot) {
    RecorderWindow* w = windows().form3();
    Activate(w);
    w->table().SetDataRowCount(50);
    w->apply(TableChange::AllRows());
    for (int i = 0; i < 6000; ++i) {
        edit(w, 1 + i % 50, std::to_string(i).c_str());
        if (i % 100 == 0)
            w->journal().flush();
    }
    w->journal().flush();
    const std::string path = w->journal().path();
    // Each edit's record is some 40 bytes: without the rewrite the journal
    // would hold 240 kB.
    EXPECT_LT(fs::file_size(path), size_t{100} << 10);
    EXPECT_EQ(Take(ReadJournalFile(path).table), Take(w->table()));
    EXPECT_EQ(Files(folder_).size(), 1u);  // no temporary file left
}

TEST_F(RecoveryTest, RestoreShowsTheTableUnsavedUnderItsFileName) {
    const RecordTable typed = Typed(RecorderKind::Power);
    const std::string left =
        leaveJournal(RecorderKind::Power, typed, "/home/老师/第三课.cfini", "power-1-a.journal");
    platform_.answerRecoveryQuestion(RecoveryChoice::Restore);
    OfferRecovery(windows());
    const auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("Radexo上次没有正常退出，乘方记录器中有尚未保存的记录（文件“/home/"
                             "老师/第三课.cfini”，共4行）。\n是否恢复这些记录？"));
    RecorderWindow* w = windows().form3();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Take(w->table()), Take(typed));
    EXPECT_TRUE(w->hasUnsavedChanges());
    EXPECT_EQ(w->savedialog().fileName, QStringLiteral("/home/老师/第三课.cfini"));
    EXPECT_EQ(w->currentFile(), "/home/老师/第三课.cfini");
    // The journal is this program's now: the one left is gone, its own reads
    // as the table.
    w->journal().flush();
    EXPECT_FALSE(fs::exists(left));
    ASSERT_EQ(Files(folder_).size(), 1u);
    EXPECT_EQ(Take(ReadJournalFile(w->journal().path()).table), Take(typed));
    // The exit question applies.
    platform_.answerSaveQuestion(SaveChoice::Cancel);
    EXPECT_FALSE(w->mayClose());
    platform_.takeBoxes();
}

TEST_F(RecoveryTest, DiscardRemovesTheJournalAndLaterKeepsIt) {
    const std::string power =
        leaveJournal(RecorderKind::Power, Typed(RecorderKind::Power), "", "power-1-a.journal");
    const std::string root =
        leaveJournal(RecorderKind::Root, Typed(RecorderKind::Root), "", "root-1-b.journal");
    platform_.answerRecoveryQuestion(RecoveryChoice::Discard);
    platform_.answerRecoveryQuestion(RecoveryChoice::Later);
    OfferRecovery(windows());
    const auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // The root journal is the newer one (written last).
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("开方记录器")));
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("新建的表格")));
    EXPECT_FALSE(fs::exists(root) && fs::exists(power));
    const bool rootDiscarded = !fs::exists(root);
    EXPECT_TRUE(rootDiscarded);
    EXPECT_TRUE(fs::exists(power));
    EXPECT_FALSE(windows().form3()->hasUnsavedChanges());
    EXPECT_FALSE(windows().form4()->hasUnsavedChanges());
    // Asked again at the next start.
    platform_.answerRecoveryQuestion(RecoveryChoice::Later);
    OfferRecovery(windows());
    EXPECT_EQ(platform_.takeBoxes().size(), 1u);
}

TEST_F(RecoveryTest, JournalsOfARunningProgramAreNotTaken) {
    // Another program holds its journal's lock, as a running one does.
    const std::string other =
        leaveJournal(RecorderKind::Power, Typed(RecorderKind::Power), "", "power-2-c.journal");
    const int held = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // And this program's own recorder keeps one.
    RecorderWindow* w = windows().form4();
    Activate(w);
    edit(w, 1, "9");
    w->journal().flush();
    const std::string own = w->journal().path();

    OfferRecovery(windows());
    EXPECT_TRUE(platform_.takeBoxes().empty());
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(own));
    EXPECT_EQ(windows().form4()->table().cell(1, 1), "9");
    ::close(held);
    // Once that program is gone, its journal is offered.
    platform_.answerRecoveryQuestion(RecoveryChoice::Later);
    OfferRecovery(windows());
    EXPECT_EQ(platform_.takeBoxes().size(), 1u);
}

TEST_F(RecoveryTest, ABadJournalIsPutAsideWithItsReason) {
    const std::string bad = folder_ + "/power-3-d.journal";
    WriteFile(bad, std::string("RADEXOJ\n\x02\0\0\0P", 13) + "whatever follows");
    // A torn one: its snapshot cut short.
    const std::string full = JournalHeader(RecorderKind::Root) +
                             JournalSnapshot(Typed(RecorderKind::Root), "/tmp/x.kfini");
    const std::string torn = folder_ + "/root-3-e.journal";
    WriteFile(torn, full.substr(0, full.size() - 3));
    OfferRecovery(windows());
    auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    std::sort(boxes.begin(), boxes.end(),
              [](const auto& a, const auto& b) { return a.text < b.text; });
    EXPECT_EQ(boxes[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(boxes[0].text.toStdString(),
              "无法恢复未保存的记录：恢复文件不完整，没有可以恢复的表格。\n恢复文件已改名为“" +
                  torn + ".bad”保留。");
    EXPECT_EQ(boxes[1].text.toStdString(),
              "无法恢复未保存的记录：恢复文件的版本（2）不是本程序能读的版本（1）。\n"
              "恢复文件已改名为“" +
                  bad + ".bad”保留。");
    EXPECT_EQ(Files(folder_),
              (std::vector<std::string>{"power-3-d.journal.bad", "root-3-e.journal.bad"}));
    EXPECT_FALSE(windows().form3()->hasUnsavedChanges());
    // Put aside, it is not asked about again.
    OfferRecovery(windows());
    EXPECT_TRUE(platform_.takeBoxes().empty());
}

}  // namespace
}  // namespace radexo::ui::test

int main(int argc, char** argv) {
    return radexo::ui::test::RunUiTests(argc, argv);
}
