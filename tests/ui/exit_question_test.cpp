// Closing the main window ends the program, but never drops a recorder's
// unsaved rows without asking: 保存 / 不保存 / 取消 once per such recorder.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/ui_test.h"
#include "ui/calculator_window.h"
#include "ui/recorder_window.h"

namespace radexo::ui::test {
namespace {

const QString kPowerQuestion =
    QStringLiteral("乘方记录器中的记录已更改，尚未保存。是否在退出前保存？");
const QString kRootQuestion =
    QStringLiteral("开方记录器中的记录已更改，尚未保存。是否在退出前保存？");

class ExitQuestionTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
    }

    // Types into a recorder's first cell as a user does, then hides it.
    void change(RecorderWindow* recorder, Qt::Key key = Qt::Key_7) {
        Activate(recorder);
        auto* grid = find<QWidget>(recorder, QStringLiteral("tavke"));
        grid->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), key);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Settle();
        recorder->close();
        Settle();
    }

    bool closeMainWindow() {
        Activate(windows().form1());
        const bool closed = windows().form1()->close();
        Settle();
        return closed;
    }

    void expectQuestions(const std::vector<QString>& texts) {
        const auto boxes = platform_.takeBoxes();
        ASSERT_EQ(boxes.size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(boxes[i].caption, QStringLiteral("提示"));
            EXPECT_EQ(boxes[i].text, texts[i]);
        }
    }

    QTemporaryDir dir_;
};

TEST_F(ExitQuestionTest, NothingChangedAsksNothing) {
    // Showing and hiding a recorder changes nothing of the user's.
    Activate(windows().form3());
    windows().form3()->close();
    EXPECT_TRUE(closeMainWindow());
    EXPECT_TRUE(platform_.takeBoxes().empty());
}

TEST_F(ExitQuestionTest, CancelKeepsTheProgramRunning) {
    change(windows().form3());
    platform_.answerSaveQuestion(SaveChoice::Cancel);
    EXPECT_FALSE(closeMainWindow());
    expectQuestions({kPowerQuestion});
    EXPECT_TRUE(windows().form1()->isVisible());
    EXPECT_EQ(windows().form3()->table().cell(1, 1), "7");
}

TEST_F(ExitQuestionTest, DiscardAsksEachChangedRecorderOnce) {
    change(windows().form3());
    change(windows().form4());
    platform_.answerSaveQuestion(SaveChoice::Discard);
    platform_.answerSaveQuestion(SaveChoice::Cancel);
    EXPECT_FALSE(closeMainWindow());
    expectQuestions({kPowerQuestion, kRootQuestion});
    platform_.answerSaveQuestion(SaveChoice::Discard);
    platform_.answerSaveQuestion(SaveChoice::Discard);
    EXPECT_TRUE(closeMainWindow());
    expectQuestions({kPowerQuestion, kRootQuestion});
}

TEST_F(ExitQuestionTest, SaveWritesTheFileFirstAndEndsOnlyWhenItSucceeds) {
    change(windows().form4());
    // The save dialog cancelled: the program goes on.
    platform_.answerSaveQuestion(SaveChoice::Save);
    platform_.answerSave(std::nullopt);
    EXPECT_FALSE(closeMainWindow());
    expectQuestions({kRootQuestion});
    // A save that fails: its error box, and the program goes on.
    platform_.answerSaveQuestion(SaveChoice::Save);
    platform_.answerSave(dir_.filePath(QStringLiteral("no-such-folder/r.kfini")));
    EXPECT_FALSE(closeMainWindow());
    auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].icon, BoxIcon::Error);
    // Saved: the program ends, and the file holds the row.
    const QString file = dir_.filePath(QStringLiteral("r.kfini"));
    platform_.answerSaveQuestion(SaveChoice::Save);
    platform_.answerSave(file);
    EXPECT_TRUE(closeMainWindow());
    boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, QStringLiteral("保存记录"));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("1=7"));
}

TEST_F(ExitQuestionTest, SavingOrOpeningMakesTheTableSavedAgain) {
    const QString file = dir_.filePath(QStringLiteral("p.cfini"));
    change(windows().form3());
    platform_.answerSave(file);
    windows().form3()->savingClick();
    platform_.takeBoxes();
    EXPECT_FALSE(windows().form3()->hasUnsavedChanges());
    // Typing what the cell holds changes nothing; typing something else does.
    change(windows().form3());
    EXPECT_FALSE(windows().form3()->hasUnsavedChanges());
    change(windows().form3(), Qt::Key_8);
    EXPECT_TRUE(windows().form3()->hasUnsavedChanges());
    windows().form3()->OpenFile(file);
    EXPECT_FALSE(windows().form3()->hasUnsavedChanges());
    EXPECT_TRUE(closeMainWindow());
    EXPECT_TRUE(platform_.takeBoxes().empty());
}

// Undo and redo move the table to and from the state that was saved: only
// there does the program end without asking.
TEST_F(ExitQuestionTest, UndoingBackToTheSavedTableAsksNothing) {
    RecorderWindow* power = windows().form3();
    change(power);
    platform_.answerSave(dir_.filePath(QStringLiteral("u.cfini")));
    power->savingClick();
    platform_.takeBoxes();
    change(power, Qt::Key_8);
    ASSERT_TRUE(power->hasUnsavedChanges());

    Activate(power);
    command(power, "undo");
    EXPECT_FALSE(power->hasUnsavedChanges());
    command(power, "redo");
    EXPECT_TRUE(power->hasUnsavedChanges());
    command(power, "undo");
    command(power, "undo");  // past the save
    EXPECT_TRUE(power->hasUnsavedChanges());
    command(power, "redo");
    EXPECT_FALSE(power->hasUnsavedChanges());
    power->close();
    Settle();
    EXPECT_TRUE(closeMainWindow());
    EXPECT_TRUE(platform_.takeBoxes().empty());
}

}  // namespace
}  // namespace radexo::ui::test

int main(int argc, char** argv) {
    return radexo::ui::test::RunUiTests(argc, argv);
}
