// The approximation window: runs from typed input to memo lines, warnings and
// errors after lines, and the four result-file commands with their dialogs,
// cancels, missing files and repeated appends, down to the bytes on disk.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "core/text_file.h"
#include "support/ui_test.h"
#include "tests/support/root_of_two_block.h"
#include "ui/approximation_window.h"
#include "ui/result_memo_view.h"

namespace radexo::ui::test {
namespace {

using radexo::testing::kRootOfTwoBlock;

std::string FileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll().toStdString();
}

void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), qint64(bytes.size()));
}

class ApproximationWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        form2_ = windows().form2();
        Activate(form2_);
    }

    QString path(const QString& name) const { return dir_.filePath(name); }
    ResultMemoView* memo() { return find<ResultMemoView>(form2_, QStringLiteral("jieguocontent")); }
    // Everything the memo shows, as a select-all and copy would give it.
    QString shownText() {
        memo()->selectAll();
        return memo()->selectedText();
    }
    std::vector<std::string> lines() const { return form2_->memoLines().ToVector(); }
    // The memo's lines from `first` on.
    std::vector<std::string> linesFrom(std::size_t first) const {
        const std::vector<std::string> all = lines();
        return {all.begin() + std::ptrdiff_t(first), all.end()};
    }

    void run(const QString& radicand, const QString& index, const QString* bound = nullptr) {
        RunApproximation(form2_, radicand, index, bound);
    }

    void expectOneBox(BoxIcon icon, const QString& caption, const QString& text) {
        const auto boxes = platform_.takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].icon, icon);
        EXPECT_EQ(boxes[0].caption, caption);
        EXPECT_EQ(boxes[0].text, text);
    }

    QTemporaryDir dir_;
    TForm2* form2_ = nullptr;
};

TEST_F(ApproximationWindowTest, RootOfTwoRunsAndSavesByteExact) {
    run(QStringLiteral("2"), QStringLiteral("2"));
    EXPECT_TRUE(platform_.takeBoxes().empty());
    ASSERT_EQ(lines(), kRootOfTwoBlock);
    // The view shows one line a memo line, the line feed inside its line.
    EXPECT_EQ(ResultMemoView::ShownLine(lines()[1]), QStringLiteral("x^2=2.\u2028"));
    EXPECT_EQ(shownText().count(QLatin1Char('\n')), 12);  // 11 between lines, 1 inside one
    // The inputs are never changed by a run.
    EXPECT_EQ(find(form2_, QStringLiteral("xextracted"))->text(), QStringLiteral("2"));
    EXPECT_EQ(find(form2_, QStringLiteral("xnumber"))->text(), QStringLiteral("0.1"));

    const QString file = path(QStringLiteral("root.rtresult"));
    platform_.answerSave(file);
    Press(form2_, Qt::Key_F3);
    expectOneBox(BoxIcon::Information, QStringLiteral("保存成功"),
                 QStringLiteral("求根结果保存成功！"));

    std::string expected;
    for (const std::string& line : kRootOfTwoBlock)
        expected += Utf8ToGbk(line) + "\r\n";
    const std::string bytes = FileBytes(file);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.substr(52, 9), "x^2=2.\n\r\n");
    // "如果" in code page 936.
    EXPECT_EQ(bytes.substr(61, 4), "\xC8\xE7\xB9\xFB");

    // Reading it back gives 13 lines: the line feed now ends a line of its own.
    platform_.answerOpen(file);
    Press(form2_, Qt::Key_F5);
    ASSERT_EQ(lines().size(), 13u);
    EXPECT_EQ(lines()[1], "x^2=2.");
    EXPECT_EQ(lines()[2], "");
    EXPECT_EQ(lines()[3], kRootOfTwoBlock[2]);
    EXPECT_EQ(lines()[12], kRootOfTwoBlock[11]);
}

TEST_F(ApproximationWindowTest, TwoRunsMakeTwoBlocks) {
    run(QStringLiteral("2"), QStringLiteral("2"));
    const QString bound = QStringLiteral("0.001");
    run(QStringLiteral("10"), QStringLiteral("3"), &bound);
    ASSERT_EQ(lines().size(), 12u + 8u);
    EXPECT_EQ(lines()[12], kRootOfTwoBlock[0]);
    EXPECT_EQ(lines()[13], "x^3=10.\n");
    EXPECT_EQ(lines()[19], "因此x大约是2.1544或2.1545。");
}

TEST_F(ApproximationWindowTest, EachNewBlockIsScrolledIntoView) {
    run(QStringLiteral("2"), QStringLiteral("2"));
    EXPECT_EQ(memo()->firstVisibleLine(), 0u);
    // Twelve lines do not fit the memo: the second block starts at the top.
    run(QStringLiteral("3"), QStringLiteral("2"));
    ASSERT_EQ(lines().size(), 24u);
    EXPECT_EQ(memo()->firstVisibleLine(), 12u);
    // A block shorter than the view shows whole, at the end of the memo.
    const QString bound = QStringLiteral("0.1");
    run(QStringLiteral("10"), QStringLiteral("3"), &bound);
    ASSERT_GT(lines().size(), 24u);
    ASSERT_LT(lines().size(), 24u + 8u);
    const std::size_t top = memo()->firstVisibleLine();
    EXPECT_GT(top, 12u);
    EXPECT_LE(top, 24u);
    EXPECT_EQ(top, std::size_t(memo()->verticalScrollBar()->maximum()));
}

TEST_F(ApproximationWindowTest, WarningsLeaveTheMemoAndErrorsKeepTheLinesBeforeThem) {
    run(QStringLiteral("2"), QStringLiteral("2"));
    ASSERT_EQ(lines().size(), 12u);

    // The index field still showing its prompt counts as blank.
    QLineEdit* xtime = find(form2_, QStringLiteral("xtime"));
    Click(xtime);
    xtime->clear();
    Click(find(form2_, QStringLiteral("xextracted")));
    ASSERT_EQ(xtime->text(), QStringLiteral("请输入根指数"));
    Click(find<QPushButton>(form2_, QStringLiteral("gotoroot")));
    expectOneBox(BoxIcon::Warning, QStringLiteral("警告"), QStringLiteral("根指数不能为空！"));

    run(QStringLiteral("4"), QStringLiteral("2"));
    expectOneBox(BoxIcon::Warning, QStringLiteral("警告"),
                 QStringLiteral("此开方根为有理数，不可进行无限逼近求根！"));
    run(QStringLiteral("2"), QStringLiteral("0.0"));
    expectOneBox(BoxIcon::Error, QStringLiteral("Radexo"),
                 QStringLiteral("Floating point division by zero."));
    EXPECT_EQ(lines().size(), 12u);

    // A zero candidate raised to a negative index fails after two lines.
    run(QStringLiteral("2000"), QStringLiteral("-3"));
    expectOneBox(BoxIcon::Error, QStringLiteral("Radexo"),
                 QStringLiteral("Floating point division by zero."));
    ASSERT_EQ(lines().size(), 14u);
    EXPECT_EQ(lines()[12], kRootOfTwoBlock[0]);
    EXPECT_EQ(lines()[13], "x^-3=2000.\n");

    // An empty bound field is read as a number and refused.
    const QString empty;
    run(QStringLiteral("2"), QStringLiteral("2"), &empty);
    expectOneBox(BoxIcon::Error, QStringLiteral("Radexo"),
                 QStringLiteral("'' is not a valid floating point value."));
    EXPECT_EQ(lines().size(), 14u);
}

TEST_F(ApproximationWindowTest, ReadAddAndClearCommands) {
    const QString file = path(QStringLiteral("lines.txt"));
    // LF ends, CR ends, an empty line and a last line without an end.
    WriteBytes(file, "a\n\nb\rc\r\n" + Utf8ToGbk("末行"));
    const std::vector<std::string> fileLines = {"a", "", "b", "c", "末行"};

    run(QStringLiteral("2"), QStringLiteral("2"));
    platform_.answerOpen(file);
    Press(form2_, Qt::Key_F6);  // 添加 keeps what is there
    ASSERT_EQ(lines().size(), 17u);
    EXPECT_EQ(linesFrom(12), fileLines);

    platform_.answerOpen(file);
    Press(form2_, Qt::Key_F6);  // the same file again appends it again
    ASSERT_EQ(lines().size(), 22u);
    EXPECT_EQ(linesFrom(17), fileLines);

    platform_.answerOpen(file);
    Press(form2_, Qt::Key_F5);  // 读取 replaces everything
    EXPECT_EQ(lines(), fileLines);
    EXPECT_EQ(shownText(), QStringLiteral("a\n\nb\nc\n末行"));

    Press(form2_, Qt::Key_F4);  // 清除, without a question
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(shownText().isEmpty());

    // The open dialog started with the name chosen before; both commands share it.
    const auto& dialogs = platform_.dialogs();
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].startName, QString());
    EXPECT_EQ(dialogs[1].startName, file);
    EXPECT_EQ(dialogs[2].startName, file);
    EXPECT_EQ(dialogs[0].filter,
              QStringLiteral("求根结果文件(*.rtresult)|*.rtresult|文本文件(*.txt)|*.txt"));
    EXPECT_EQ(dialogs[0].filterIndex, 0);
}

TEST_F(ApproximationWindowTest, ClicksInTheEmptyAndTheClearedMemo) {
    QWidget* area = memo()->viewport();
    const QPoint inside(area->width() / 2, area->height() / 2);
    auto useTheMemo = [&] {
        QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, inside);
        QTest::mouseDClick(area, Qt::LeftButton, Qt::NoModifier, inside);
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QMouseEvent drag(QEvent::MouseMove, QPointF(inside), area->mapToGlobal(QPointF(inside)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &drag);
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, inside);
        memo()->repaint();
    };
    useTheMemo();  // empty as the window opens
    EXPECT_TRUE(shownText().isEmpty());

    run(QStringLiteral("2"), QStringLiteral("2"));
    useTheMemo();
    // A screen reader finds the memo by its name and reads its first line.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(memo());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("求根结果"));
    ASSERT_NE(reader->textInterface(), nullptr);
    int start = 0;
    int end = 0;
    EXPECT_EQ(reader->textInterface()->textAtOffset(0, QAccessible::LineBoundary, &start, &end),
              QString::fromStdString(kRootOfTwoBlock[0]) + QLatin1Char('\n'));
    Press(form2_, Qt::Key_F4);  // 清除
    useTheMemo();
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(memo()->selectedText().isEmpty());
}

TEST_F(ApproximationWindowTest, CancelledDialogsChangeNothing) {
    run(QStringLiteral("2"), QStringLiteral("2"));
    for (Qt::Key key : {Qt::Key_F5, Qt::Key_F6}) {
        platform_.answerOpen(std::nullopt);
        Press(form2_, key);
        EXPECT_EQ(lines(), kRootOfTwoBlock);
    }
    platform_.answerSave(std::nullopt);
    Press(form2_, Qt::Key_F3);
    EXPECT_EQ(lines(), kRootOfTwoBlock);
    EXPECT_TRUE(platform_.takeBoxes().empty());
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
    // A cancelled dialog forgets nothing it remembered: it still starts empty.
    EXPECT_EQ(platform_.dialogs().back().startName, QString());
}

TEST_F(ApproximationWindowTest, MissingFilesAndUnwritablePlaces) {
    run(QStringLiteral("2"), QStringLiteral("2"));
    const QString missing = path(QStringLiteral("missing.rtresult"));
    const QString openError =
        QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(missing);

    platform_.answerOpen(missing);
    Press(form2_, Qt::Key_F6);  // 添加: memo unchanged
    expectOneBox(BoxIcon::Error, QStringLiteral("Radexo"), openError);
    EXPECT_EQ(lines(), kRootOfTwoBlock);

    platform_.answerOpen(missing);
    Press(form2_, Qt::Key_F5);  // 读取: the memo was emptied before the file was opened
    expectOneBox(BoxIcon::Error, QStringLiteral("Radexo"), openError);
    EXPECT_TRUE(lines().empty());

    run(QStringLiteral("2"), QStringLiteral("2"));
    const QString badPlace = path(QStringLiteral("no-such-folder/out.rtresult"));
    platform_.answerSave(badPlace);
    Press(form2_, Qt::Key_F3);
    const auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);  // no success box
    EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
    EXPECT_TRUE(
        boxes[0].text.startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(badPlace)))
        << boxes[0].text.toStdString();
    EXPECT_EQ(lines(), kRootOfTwoBlock);
}

TEST_F(ApproximationWindowTest, SavingTheEmptyMemoWritesZeroBytesOverAnOldFile) {
    const QString file = path(QStringLiteral("old.rtresult"));
    WriteBytes(file, "old content\r\n");
    platform_.answerSave(file);
    Press(form2_, Qt::Key_F3);
    expectOneBox(BoxIcon::Information, QStringLiteral("保存成功"),
                 QStringLiteral("求根结果保存成功！"));
    EXPECT_EQ(FileBytes(file), "");
}

// The window's controls are made when it is first shown; what was done to it
// before that shows then, and its first activation still enters its first field.
class HiddenApproximationWindowTest : public UiTest {};

TEST_F(HiddenApproximationWindowTest, LinesAddedBeforeTheFirstShowingAppearWithIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("before.txt"));
    WriteBytes(file, "one\r\ntwo\r\n");
    TForm2* form2 = windows().form2();
    ASSERT_FALSE(form2->isVisible());
    form2->AppendFileLines(file);
    form2->AppendFileLines(file);
    EXPECT_EQ(form2->memoLines().ToVector(),
              (std::vector<std::string>{"one", "two", "one", "two"}));

    Activate(form2);
    auto* memo = find<ResultMemoView>(form2, QStringLiteral("jieguocontent"));
    memo->selectAll();
    EXPECT_EQ(memo->selectedText(), QStringLiteral("one\ntwo\none\ntwo"));
    EXPECT_EQ(memo->firstVisibleLine(), 0u);
    QLineEdit* x = find(form2, QStringLiteral("xextracted"));
    EXPECT_TRUE(x->hasFocus());
    EXPECT_EQ(x->text(), QString());
    EXPECT_EQ(find(form2, QStringLiteral("xtime"))->text(), QStringLiteral("请输入根指数"));
}

TEST_F(ApproximationWindowTest, WindowLayoutAndCommands) {
    EXPECT_EQ(form2_->windowTitle(), QStringLiteral("开方无限逼近 - Radexo V1.1 Made By Vornak"));
    EXPECT_EQ(form2_->centralWidget()->size(), QSize(643, 362));
    const struct {
        const char* name;
        QRect rect;
    } places[] = {
        {"title", {0, 0, 643, 20}},
        {"kfcal", {16, 32, 609, 65}},
        {"xextracted", {16, 24, 137, 24}},
        {"xtime", {160, 24, 137, 24}},
        {"gotoroot", {504, 24, 89, 25}},
        {"wucha", {308, 24, 53, 24}},
        {"xnumber", {360, 24, 137, 24}},
        {"jieguo", {16, 104, 609, 225}},
        {"jieguocontent", {16, 24, 577, 185}},
    };
    for (const auto& p : places)
        EXPECT_EQ(find<QWidget>(form2_, QString::fromUtf8(p.name))->geometry(), p.rect) << p.name;
    EXPECT_TRUE(find(form2_, QStringLiteral("wucha"))->isReadOnly());

    const struct {
        const char* name;
        const char* text;
        Qt::Key key;
    } commands[] = {{"reading", "读取", Qt::Key_F5},
                    {"saving", "保存", Qt::Key_F3},
                    {"adding", "添加", Qt::Key_F6},
                    {"clearing", "清除", Qt::Key_F4}};
    for (const auto& c : commands) {
        auto* action = form2_->findChild<QAction*>(QString::fromUtf8(c.name));
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(action->shortcut(), QKeySequence(c.key));
    }

    // Tab order: the input group in its order, then the memo.
    const char* const order[] = {"xextracted", "xtime",   "gotoroot",
                                 "wucha",      "xnumber", "jieguocontent"};
    for (const char* name : order) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromUtf8(name));
        Press(form2_, Qt::Key_Tab);
    }
}

}  // namespace
}  // namespace radexo::ui::test

int main(int argc, char** argv) {
    return radexo::ui::test::RunUiTests(argc, argv);
}
