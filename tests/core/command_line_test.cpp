/*
 * Tests start-up handling. ParseCommandLine turns the arguments into an action, the files to open
 * and any refused option. IsChineseLocale picks the language of the help and refusal texts from
 * the locale variables. WindowForStartFile picks a window for each named file: the extension
 * decides, and for .ini the [main] section's title or introduction, read through RecorderNamedIn.
 * File tests run in a ScratchFolderTest fixture whose Path and Put create the files, and open
 * failures arrive as FileError messages.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/file_errors.h"
#include "core/gbk_codec.h"
#include "tests/support/scratch_folder.h"

namespace radexo {
namespace {

using Files = std::vector<std::string>;

// One argument list with the action, files and refused option its parse should give; an empty
// refused text means none.
struct ArgumentCase {
    std::vector<std::string_view> arguments;
    StartAction action;
    Files files;
    std::string refused;
};

TEST(CommandLine, ArgumentListsGiveTheirOutcome) {
    // A parse that ends in Help, Version or Refused lists no files, even when file names came
    // before the option.
    const std::vector<ArgumentCase> cases = {
        {{}, StartAction::Run, {}, ""},
        {{"a.cfini", "b.kfini"}, StartAction::Run, {"a.cfini", "b.kfini"}, ""},
        {{"--help"}, StartAction::Help, {}, ""},
        {{"--version"}, StartAction::Version, {}, ""},
        // Options count wherever they stand before "--"; the first decides.
        {{"a.cfini", "--help"}, StartAction::Help, {}, ""},
        {{"--version", "--help"}, StartAction::Version, {}, ""},
        {{"--help", "--bogus"}, StartAction::Help, {}, ""},
        {{"--bogus", "--help"}, StartAction::Refused, {}, "--bogus"},
        {{"a.cfini", "-x"}, StartAction::Refused, {}, "-x"},
        // Near misses of the two options, and Qt's own, are refused.
        {{"-h"}, StartAction::Refused, {}, "-h"},
        {{"--help=all"}, StartAction::Refused, {}, "--help=all"},
        {{"--Help"}, StartAction::Refused, {}, "--Help"},
        {{"-style", "fusion"}, StartAction::Refused, {}, "-style"},
        // After "--" everything is a file; a lone "-" is a file anywhere.
        {{"--", "--help", "-x"}, StartAction::Run, {"--help", "-x"}, ""},
        {{"a", "--", "--"}, StartAction::Run, {"a", "--"}, ""},
        {{"-", "b"}, StartAction::Run, {"-", "b"}, ""},
        {{""}, StartAction::Run, {""}, ""},
    };
    for (const ArgumentCase& c : cases) {
        // Each argument is shown in brackets so that an empty argument stays visible in a failure
        // message.
        std::string shown;
        for (std::string_view a : c.arguments)
            shown.append("[").append(a).append("]");
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action) << shown;
        EXPECT_EQ(line.files, c.files) << shown;
        EXPECT_EQ(line.refusedOption, c.refused) << shown;
    }
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides. An empty value is
// skipped like an unset one, and nothing set means English. Each zh_ value seen here counts as
// Chinese, whatever its region or encoding.
TEST(CommandLine, TheFirstLocaleVariableSetDecidesTheLanguage) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        bool chinese;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, "zh_CN.UTF-8", true},
        {nullptr, nullptr, "zh_TW.UTF-8", true},
        {nullptr, nullptr, "en_US.UTF-8", false},
        {nullptr, nullptr, "C", false},
        {"en_GB.UTF-8", nullptr, "zh_CN.UTF-8", false},
        {"", "zh_CN.UTF-8", "en_US.UTF-8", true},
        {"zh_CN.GB18030", "en_US.UTF-8", nullptr, true},
        {"", "", "zh_CN", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsChineseLocale(c.lcAll, c.lcMessages, c.lang), c.chinese)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
}

TEST(CommandLine, TextsNameTheVersionTheOptionsAndTheRefusedOption) {
    EXPECT_EQ(VersionText(), "Radexo 1.1\n");
    for (bool chinese : {false, true}) {
        // In both languages the usage must name each option and every accepted file type, and both
        // texts end in a newline.
        const std::string usage = UsageText(chinese);
        for (const char* word :
             {"radexo", "--help", "--version", "--", ".cfini", ".kfini", ".ini", ".rtresult"})
            EXPECT_NE(usage.find(word), std::string::npos) << word;
        EXPECT_EQ(usage.back(), '\n');
        const std::string refusal = RefusalText("--bogus", chinese);
        EXPECT_NE(refusal.find("--bogus"), std::string::npos);
        EXPECT_EQ(refusal.back(), '\n');
    }
    // Only the Chinese usage holds the Chinese word for usage, so the flag switches the text
    // itself.
    EXPECT_NE(UsageText(true).find("用法"), std::string::npos);
    EXPECT_EQ(UsageText(false).find("用法"), std::string::npos);
    EXPECT_NE(RefusalText("-x", true).find("未知选项"), std::string::npos);
}

// A [main] section in GBK with the given title and introduction lines.
std::string RecordBytes(const std::string& mainLines) {
    // Besides the given lines, the bytes hold a row count and one row section with CRLF line ends,
    // so the name is looked for among other sections and keys.
    return Utf8ToGbk("[main]\r\n" + mainLines + "RowCount=2\r\n[1]\r\n1=2\r\n2=3\r\n3=8\r\n");
}

// The title decides when it holds exactly one of the two kind words anywhere in it, even with a
// lower-case key and a quoted value. Otherwise the introduction decides the same way, and when
// neither names one kind alone the result is the power recorder.
TEST(CommandLine, ARecordFileNamesItsRecorderByTitleThenIntroduction) {
    struct Case {
        std::string mainLines;
        RecorderKind kind;
    };
    const Case cases[] = {
        {"Title=开方记录器\r\n", RecorderKind::Root},
        {"Title=乘方记录器\r\n", RecorderKind::Power},
        {"Title=  二的开方表  \r\n", RecorderKind::Root},
        {"title=\"开方\"\r\n", RecorderKind::Root},
        // A title with both words or neither leaves it to the introduction.
        {"Title=乘方与开方\r\nIntro=开方记录器 \r\n", RecorderKind::Root},
        {"Title=我的表\r\nIntro=开方练习\r\n", RecorderKind::Root},
        {"Title=乘方\r\nIntro=开方\r\n", RecorderKind::Power},
        // Neither names one: the power recorder.
        {"Title=我的表\r\nIntro=Made By Vornak\r\n", RecorderKind::Power},
        // Neither names one kind alone.
        {"Title=我的表\r\nIntro=乘方与开方\r\n", RecorderKind::Power},
        {"", RecorderKind::Power},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecorderNamedIn(RecordBytes(c.mainLines)), c.kind) << c.mainLines;
    // Only "main" counts, and an empty or foreign file names none.
    EXPECT_EQ(RecorderNamedIn(Utf8ToGbk("[1]\r\nTitle=开方\r\n")), RecorderKind::Power);
    EXPECT_EQ(RecorderNamedIn(""), RecorderKind::Power);
    // The length argument keeps the embedded nul bytes, giving a binary file with no sections at
    // all.
    EXPECT_EQ(RecorderNamedIn(std::string("\x89PNG\r\n\x1a\n\0\0", 10)), RecorderKind::Power);
}

using StartFiles = radexo::testing::ScratchFolderTest;

// For .cfini, .kfini, .rtresult and .txt the extension decides, compared without regard to case
// and whatever the content: a .cfini titled for the root recorder still opens the power recorder.
// .ini files go by their content, and an empty one goes to the power recorder.
TEST_F(StartFiles, EachTypeOpensInItsWindow) {
    struct Case {
        std::string name;
        std::string bytes;
        StartWindow window;
    };
    const std::vector<Case> cases = {
        {"a.cfini", RecordBytes("Title=开方记录器\r\n"), StartWindow::PowerRecorder},
        {"b.kfini", RecordBytes("Title=乘方记录器\r\n"), StartWindow::RootRecorder},
        {"C.KFINI", "", StartWindow::RootRecorder},
        {"d.rtresult", "x^2=2\r\n", StartWindow::Approximation},
        {"e.TXT", "", StartWindow::Approximation},
        {"f.ini", RecordBytes("Title=开方记录器\r\n"), StartWindow::RootRecorder},
        {"g.ini", RecordBytes("Title=我的表\r\n"), StartWindow::PowerRecorder},
        {"h.Ini", "", StartWindow::PowerRecorder},
        {"folder.d/i.cfini", "", StartWindow::PowerRecorder},
    };
    // The subfolder is made first so Put can write the last case's file into it; the dot in the
    // folder's name does not change the file's type.
    mkdir(Path("folder.d").c_str(), 0755);
    for (const Case& c : cases) {
        Put(Path(c.name), c.bytes);
        EXPECT_EQ(WindowForStartFile(Path(c.name)), c.window) << c.name;
    }
}

// Files that cannot be opened get the system's reason after the path. Files that open but have
// none of the accepted extensions get the list of accepted types. "cfini" without a dot and
// "x.cfini.bak", whose last extension is .bak, both count as untyped.
TEST_F(StartFiles, FilesThatCannotBeReadOrAreOfNoTypeAreRefused) {
    Put(Path("notes.pdf"), "%PDF");
    Put(Path("noextension"), "");
    Put(Path("cfini"), "");
    Put(Path("x.cfini.bak"), "");
    mkdir(Path("folder.cfini").c_str(), 0755);
    mkfifo(Path("pipe.kfini").c_str(), 0644);
    struct Case {
        std::string name;
        std::string message;
    };
    const std::string unknown =
        "”：只能打开乘方记录文件(*.cfini)、开方记录文件(*.kfini)、记录文件(*.ini)"
        "和求根结果文件(*.rtresult、*.txt)";
    const std::vector<Case> cases = {
        {"missing.cfini",
         "Cannot open file \"" + Path("missing.cfini") + "\". No such file or directory"},
        {"folder.cfini", "Cannot open file \"" + Path("folder.cfini") + "\". Is a directory"},
        {"pipe.kfini", "Cannot open file \"" + Path("pipe.kfini") + "\". Not a regular file"},
        {"notes.pdf", "无法打开文件“" + Path("notes.pdf") + unknown},
        {"noextension", "无法打开文件“" + Path("noextension") + unknown},
        {"cfini", "无法打开文件“" + Path("cfini") + unknown},
        {"x.cfini.bak", "无法打开文件“" + Path("x.cfini.bak") + unknown},
    };
    for (const Case& c : cases) {
        try {
            WindowForStartFile(Path(c.name));
            // Reached only when no FileError is thrown, so a wrongly accepted file fails the test
            // without stopping the loop.
            ADD_FAILURE() << c.name << " was not refused";
        } catch (const FileError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST_F(StartFiles, AFileTheUserMayNotReadIsRefused) {
    // Reads by the root user ignore permission bits, so there mode 0 would not make the file
    // unreadable.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    Put(Path("locked.rtresult"), "x\r\n");
    chmod(Path("locked.rtresult").c_str(), 0);
    EXPECT_THROW(WindowForStartFile(Path("locked.rtresult")), FileError);
}

}  // namespace
}  // namespace radexo
