// The files named at start, opened through the window set as the program
// opens them after the main window is shown.
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/gbk_codec.h"
#include "support/ui_test.h"
#include "ui/approximation_window.h"
#include "ui/recorder_window.h"

namespace radexo::ui::test {
namespace {

// Two data rows of a power table, as the recorder saves them, under a title.
std::string RecordFile(const std::string& title, const std::string& first) {
    // The record is composed in UTF-8 and handed over as GBK bytes. It declares three rows with
    // the third left blank, which the first test expects to read back as a rowCount() of 2, and
    // its Intro of 表 as the intro line 简介：表.
    return Utf8ToGbk("[main]\r\nTitle=" + title +
                     "\r\nIntro=表\r\nRowCount=3\r\nHeight=214\r\nWidth=478\r\n"
                     "DefaultRowHeight=20\r\ncolwidth0=30\r\ncolwidth1=120\r\n"
                     "colwidth2=120\r\ncolwidth3=180\r\n[1]\r\n1=" +
                     first +
                     "\r\n2=10\r\n3=1024\r\n[2]\r\n1=3\r\n2=2\r\n3=9\r\n[3]\r\n1=\r\n2=\r\n3=\r\n");
}

// Each test gets its own temporary folder in dir_. Files are written there with put, and missing
// gives paths that are never written, so that opening them fails.
class StartFilesTest : public UiTest {
protected:
    // Writes a file into the test's folder and gives its path as the system's bytes.
    std::string put(const QString& name, const std::string& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's fatal assertions cannot return a
        // value. The path goes through QFile::encodeName so the string carries the file system's
        // bytes, the form openFiles takes.
        return QFile::encodeName(path).toStdString();
    }
    std::string missing(const QString& name) const {
        return QFile::encodeName(dir_.filePath(name)).toStdString();
    }
    std::vector<std::string> memo() { return windows().form2()->memoLines().ToVector(); }
    // existing() returns null for a window never created, and that counts as not shown here.
    bool shown(FormId id) {
        const QWidget* window = windows().existing(id);
        return window && window->isVisible();
    }

    QTemporaryDir dir_;
};

TEST_F(StartFilesTest, EachFileOpensInItsWindowWhichIsShown) {
    windows().showMainWindow();
    windows().openFiles({put(QStringLiteral("乘方记录.cfini"), RecordFile("平方表", "2")),
                         put(QStringLiteral("开方记录.kfini"), RecordFile("开方练习", "4")),
                         put(QStringLiteral("求根结果.rtresult"), "one\r\ntwo\nthree")});
    EXPECT_TRUE(platform_.takeBoxes().empty());
    // Form1 comes from showMainWindow; the others appear only because a file was opened in each.
    for (FormId id : {FormId::Form1, FormId::Form2, FormId::Form3, FormId::Form4})
        EXPECT_TRUE(shown(id)) << int(id);

    const RecordTable& power = windows().form3()->table();
    EXPECT_EQ(power.title(), "平方表");
    EXPECT_EQ(power.introLine(), "简介：表");
    // cell takes the column first, so cell(3, 2) is [2] 3=9 in the file, and cell(1, 1) is the
    // first column of row 1.
    ASSERT_EQ(power.rowCount(), 2);
    EXPECT_EQ(power.cell(1, 1), "2");
    EXPECT_EQ(power.cell(3, 2), "9");
    // A table opened from a file matches that file, so there is nothing to save.
    EXPECT_FALSE(windows().form3()->hasUnsavedChanges());
    EXPECT_EQ(windows().form4()->table().title(), "开方练习");
    EXPECT_EQ(windows().form4()->table().cell(1, 1), "4");
    EXPECT_EQ(memo(), (std::vector<std::string>{"one", "two", "three"}));
}

// A file system name is bytes: one that is not UTF-8 (a name from an old
// archive) opens all the same.
TEST_F(StartFilesTest, NamesThatAreNotUtf8Open) {
    const std::string folder = QFile::encodeName(dir_.path()).toStdString();
    // Paths are kept as raw bytes and the files are written with fopen, so no conversion touches
    // the names on their way to the file system.
    const std::string records = folder + "/\xB1\xED\xFF.cfini";  // GBK bytes and a stray 0xFF
    const std::string steps = folder + "/n\xFF\xFE.txt";
    for (const auto& [path, bytes] : {std::pair{records, RecordFile("平方表", "5")},
                                      std::pair{steps, std::string("one\r\n")}}) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    windows().showMainWindow();
    windows().openFiles({records, steps});
    EXPECT_TRUE(platform_.takeBoxes().empty());
    EXPECT_EQ(windows().form3()->table().cell(1, 1), "5");
    EXPECT_EQ(memo(), (std::vector<std::string>{"one"}));
}

TEST_F(StartFilesTest, RecordFilesWithoutTheirOwnExtensionGoWhereTheirContentsSay) {
    struct Case {
        std::string title;
        FormId window;
    };
    const std::vector<Case> cases = {
        {"开方记录器", FormId::Form4},
        {"乘方记录器", FormId::Form3},
        {"我的表", FormId::Form3},
    };
    for (const Case& c : cases) {
        // A fresh window set for each case, so the check below that the other recorder was never
        // created is not spoiled by the previous case.
        windows_ = std::make_unique<WindowSet>();
        windows().openFiles({put(QStringLiteral("data.ini"), RecordFile(c.title, "7"))});
        EXPECT_TRUE(shown(c.window)) << c.title;
        // The .ini extension belongs to neither recorder, so the title alone must choose. 开方记录器
        // goes to Form4; any other title goes to Form3.
        EXPECT_EQ(windows().existing(FormId::Form3 == c.window ? FormId::Form4 : FormId::Form3),
                  nullptr)
            << c.title;
        auto* recorder = static_cast<RecorderWindow*>(windows().existing(c.window));
        ASSERT_NE(recorder, nullptr);
        EXPECT_EQ(recorder->table().title(), c.title);
        EXPECT_EQ(recorder->table().cell(1, 1), "7");
    }
}

// Two result files in one call: the second replaces the first, as a second read would. The
// upper-case .TXT extension is accepted.
TEST_F(StartFilesTest, AResultFileReplacesTheMemoAsReadingDoes) {
    windows().openFiles({put(QStringLiteral("a.rtresult"), "first\r\n"),
                         put(QStringLiteral("b.TXT"), "second\r\nthird\r\n")});
    EXPECT_EQ(memo(), (std::vector<std::string>{"second", "third"}));
}

TEST_F(StartFilesTest, AFileThatCannotBeOpenedShowsTheBoxAndTheOthersStillOpen) {
    const std::string gone = missing(QStringLiteral("gone.rtresult"));
    const std::string picture = put(QStringLiteral("picture.png"), "\x89PNG");
    const std::string goneRecord = missing(QStringLiteral("gone.kfini"));
    windows().showMainWindow();
    windows().openFiles(
        {gone, put(QStringLiteral("a.cfini"), RecordFile("平方表", "5")), picture, goneRecord});
    const auto boxes = platform_.takeBoxes();
    // One box for each refused file, in the order given: gone, picture, goneRecord. The good
    // record between them opens anyway.
    ASSERT_EQ(boxes.size(), 3u);
    for (const RecordedBox& box : boxes) {
        EXPECT_EQ(box.icon, BoxIcon::Error);
        EXPECT_EQ(box.caption, QStringLiteral("Radexo"));
    }
    // The words of "读取" for a file that is not there.
    EXPECT_EQ(boxes[0].text, QStringLiteral("Cannot open file \"%1\". No such file or directory.")
                                 .arg(QString::fromStdString(gone)));
    // The picture exists but is refused by its extension, and the box ends with the patterns that
    // can be opened.
    EXPECT_TRUE(boxes[1].text.startsWith(
        QStringLiteral("无法打开文件“%1”：只能打开").arg(QString::fromStdString(picture))))
        << boxes[1].text.toStdString();
    EXPECT_TRUE(boxes[1].text.endsWith(QStringLiteral("(*.rtresult、*.txt)")));
    EXPECT_TRUE(boxes[2].text.startsWith(
        QStringLiteral("Cannot open file \"%1\". ").arg(QString::fromStdString(goneRecord))));
    // Nothing opened for the files refused; the good one is open and shown.
    EXPECT_EQ(windows().existing(FormId::Form2), nullptr);
    // No root recorder, because its only file was missing.
    EXPECT_EQ(windows().existing(FormId::Form4), nullptr);
    EXPECT_TRUE(shown(FormId::Form3));
    EXPECT_EQ(windows().form3()->table().cell(1, 1), "5");
    // The main window stays shown through the failures.
    EXPECT_TRUE(shown(FormId::Form1));
}

}  // namespace
}  // namespace radexo::ui::test

// RunUiTests sets up and runs these tests; its result is the program's exit status.
int main(int argc, char** argv) {
    return radexo::ui::test::RunUiTests(argc, argv);
}
