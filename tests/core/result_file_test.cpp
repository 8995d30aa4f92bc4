#include "core/result_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/text_file.h"
#include "tests/support/failing_folder_syncs.h"
#include "tests/support/root_of_two_block.h"
#include "tests/support/scratch_folder.h"

namespace radexo {
namespace {

using Lines = std::vector<std::string>;

using radexo::testing::kRootOfTwoBlock;

TEST(ResultText, EveryLineEndsWithCrLf) {
    EXPECT_EQ(ResultText({}), "");
    EXPECT_EQ(ResultText({""}), "\r\n");
    EXPECT_EQ(ResultText({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(ResultText({"x^2=2.\n", "c"}), "x^2=2.\n\r\nc\r\n");
}

TEST(ResultLines, HoldsLinesLikeAListOfStrings) {
    ResultLines memo;
    EXPECT_TRUE(memo.empty());
    EXPECT_EQ(memo.begin(), memo.end());
    const Lines lines = {"第一行", "", "x^2=2.\n", "", "末行"};
    for (const std::string& line : lines)
        memo.push_back(line);
    ASSERT_EQ(memo.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(memo[i], lines[i]) << i;
    EXPECT_EQ(memo.ToVector(), lines);
    EXPECT_EQ(Lines(memo.begin(), memo.end()), lines);
    EXPECT_EQ(memo.end() - memo.begin(), 5);
    EXPECT_EQ(memo.textSize(), std::string("第一行x^2=2.\n末行").size());
    EXPECT_EQ(memo, ResultLines(lines));
    EXPECT_FALSE(memo == (ResultLines{"第一行", "", "x^2=2.\n", "末行", ""}));

    // Appending itself doubles the memo.
    memo.append(memo);
    Lines twice = lines;
    twice.insert(twice.end(), lines.begin(), lines.end());
    EXPECT_EQ(memo.ToVector(), twice);
    memo.append(Lines{"a", "b"});
    EXPECT_EQ(memo[memo.size() - 1], "b");

    memo.clear();
    EXPECT_TRUE(memo.empty());
    EXPECT_EQ(memo.textSize(), 0u);
    memo.push_back("again");
    EXPECT_EQ(memo.ToVector(), Lines{"again"});
}

class ResultFileTest : public radexo::testing::ScratchFolderTest {};

TEST_F(ResultFileTest, ExampleBlockSavesByteExactAndReadsBackAsThirteenLines) {
    const std::string path = Path("求根结果.rtresult");
    SaveResultFile(path, kRootOfTwoBlock);
    const std::string bytes = Content(path);
    const std::string head = std::string(50, '*') + "\r\nx^2=2.\n\r\n" +
                             "\xC8\xE7\xB9\xFB\x78\xCE\xAA\xD5\xFD\xCA\xFD\xA3\xBA\r\n";
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    const std::string tail =
        "\xA1\xFA\xD2\xF2\xB4\xCB\x78\xB4\xF3\xD4\xBC\xCA\xC7-1.41\xBB\xF2-1.42\xA1\xA3\r\n";
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
    EXPECT_EQ(bytes, Utf8ToGbk(ResultText(kRootOfTwoBlock)));

    Lines expected = kRootOfTwoBlock;
    expected[1] = "x^2=2.";
    expected.insert(expected.begin() + 2, "");
    EXPECT_EQ(ReadResultFile(path), expected);
}

TEST_F(ResultFileTest, EmptyMemoGivesAnEmptyFile) {
    Put(Path("r.txt"), "old");
    SaveResultFile(Path("r.txt"), {});
    EXPECT_EQ(Content(Path("r.txt")), "");
    EXPECT_EQ(ReadResultFile(Path("r.txt")), Lines{});
}

TEST_F(ResultFileTest, ReadsEveryKindOfLineEnd) {
    struct Case {
        const char* name;
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"LF only", "a\nb\n", {"a", "b"}},
        {"CR only", "a\rb\r", {"a", "b"}},
        {"unterminated last line", "a\r\nb", {"a", "b"}},
        {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"empty lines inside", "\r\na\r\n\r\n\nb\r\r\n", {"", "a", "", "", "b", ""}},
        {"zero byte ends the text", std::string("a\r\nb\0c\r\nd\r\n", 11), {"a", "b"}},
        {"zero byte first", std::string("\0a\r\n", 4), {}},
        {"GBK line ends", "\xD2\xF2\xCE\xAA\n\xCB\xF9\xD2\xD4\r", {"因为", "所以"}},
        {"bytes that are no character", "a\xFF\r\n\x81", {"a\xEF\xBF\xBD", "\xEF\xBF\xBD"}},
    };
    for (const Case& c : cases) {
        Put(Path("in.txt"), c.bytes);
        EXPECT_EQ(ReadResultFile(Path("in.txt")), c.lines) << c.name;
        ResultLines memo;
        AppendResultFile(Path("in.txt"), memo);
        EXPECT_EQ(memo.ToVector(), c.lines) << c.name;
    }
}

// The memo reads a regular file in long runs of text, each decoded whole and
// then split, cut where no character can go on; these files put line ends,
// characters and long lines across the ends of those runs. The list of
// strings is read line by line, and both must agree.
TEST_F(ResultFileTest, AMemoReadsLongFilesAsTheLineByLineReaderDoes) {
    const std::string because = "\xD2\xF2\xCE\xAA";  // 因为: no byte below '0'
    const std::string fourByte = "\x81\x30\x81\x30";
    auto repeat = [](const std::string& piece, size_t times) {
        std::string s;
        for (size_t i = 0; i < times; ++i)
            s += piece;
        return s;
    };
    std::string growing;  // Chinese lines of every length up to some hundred characters
    for (size_t i = 0; growing.size() < (size_t{1} << 19); ++i)
        growing += repeat(because, i % 300) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    std::string spaced;  // lines longer than a run, with a space now and then
    for (int i = 0; i < 40; ++i)
        spaced += repeat(because, 3000) + " ";
    spaced += "\r\nend";
    std::string controls;  // control characters other than line ends stay in the line
    for (int i = 0; i < 20000; ++i)
        controls += "a\tb\x01" + because + "\x0B\x0C\x0E\x1F " + std::to_string(i) + "\r\n";
    std::string fours;
    for (size_t i = 0; fours.size() < (size_t{1} << 19); ++i)
        fours += repeat(fourByte, i % 50) + "x\r\n";
    const std::pair<const char*, std::string> cases[] = {
        // Every byte a line end, each CR LF across an even position: the
        // end of a run falls between a CR and its LF.
        {"CR LF after one letter", "x" + repeat("\r\n", 300000)},
        {"Chinese lines of every length", growing},
        {"lines longer than a run", spaced},
        {"a line of Chinese with no byte to cut at",
         repeat(because, 200000) + "\r\n" + repeat("ab\r\n", 1000) + repeat(because, 100000)},
        {"a last line of Chinese", repeat("ab\r\n", 30000) + repeat(because, 10000)},
        {"control characters", controls},
        {"four-byte forms", fours},
        {"bytes that are no character", repeat("\xFF\x81\r\x81\n\x81", 100000)},
        {"zero byte far into the file",
         repeat("line\r\n", 50000) + std::string(1, '\0') + repeat("after\r\n", 10)},
    };
    for (const auto& [name, bytes] : cases) {
        Put(Path("long.rtresult"), bytes);
        const Lines expected = ReadResultFile(Path("long.rtresult"));
        ResultLines memo{"kept"};
        AppendResultFile(Path("long.rtresult"), memo);
        ASSERT_EQ(memo.size(), expected.size() + 1) << name;
        EXPECT_EQ(memo[0], "kept") << name;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), memo.begin() + 1)) << name;
    }
}

// What is no regular file is read as the text reader reads it: a pipe until
// it has nothing more to give, a device as it is.
TEST_F(ResultFileTest, AMemoReadsAPipeAndADevice) {
    const std::string pipe = Path("pipe.rtresult");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Held open for reading and writing: opening it does not wait for a
    // writer, and a read finds the bytes and then nothing more.
    const int fd = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "a\r\n\xD2\xF2\xCE\xAA", 7), 7);
    ResultLines memo{"kept"};
    AppendResultFile(pipe, memo);
    EXPECT_EQ(memo.ToVector(), (Lines{"kept", "a", "因为"}));
    close(fd);
    AppendResultFile("/dev/null", memo);
    EXPECT_EQ(memo.ToVector(), (Lines{"kept", "a", "因为"}));
}

TEST_F(ResultFileTest, CharactersWithAndWithoutACodePageFormSurvive) {
    const Lines lines = {"中文 € ×÷", "😀 한국어 ḿ", "ASCII only", "", "末行"};
    SaveResultFile(Path("r.rtresult"), lines);
    EXPECT_EQ(ReadResultFile(Path("r.rtresult")), lines);
    // Four-byte forms hold no line-end byte, so splitting before converting is safe.
    EXPECT_NE(Content(Path("r.rtresult")).find("\x94\x39\xFC\x36"), std::string::npos);
}

TEST_F(ResultFileTest, SaveErrorsNameTheFileAndKeepTheOldOne) {
    const std::string missing = Path("missing/r.rtresult");
    try {
        SaveResultFile(missing, kRootOfTwoBlock);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + missing + "\". No such file or directory");
    }
    EXPECT_EQ(access(Path("missing").c_str(), F_OK), -1);

    const std::string folder = Path("folder.rtresult");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    EXPECT_THROW(SaveResultFile(folder, kRootOfTwoBlock), FileError);
}

// A folder that cannot be synced after the new file took the old one's place
// fails the save, which says that the new content is there all the same.
TEST_F(ResultFileTest, AFolderThatCannotBeSyncedFailsTheSave) {
    const std::string path = Path("r.rtresult");
    Put(path, "old");
    const testing::FailingFolderSyncs failing;
    try {
        SaveResultFile(path, kRootOfTwoBlock);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The new content of file \"" + path +
                      "\" was written and is in place, but may not have reached the disk yet. "
                      "Input/output error");
    }
    EXPECT_EQ(Content(path), Utf8ToGbk(ResultText(kRootOfTwoBlock)));
    EXPECT_EQ(Entries(), Lines{"r.rtresult"});
}

TEST_F(ResultFileTest, CompactMemoSavesAndReadsAsTheListOfStrings) {
    const Lines cases[] = {
        {},
        {""},
        kRootOfTwoBlock,
        {"中文 € ×÷", "😀 한국어 ḿ", "", "bad \xFF byte", "a\rb", "末行"},
    };
    for (const Lines& lines : cases) {
        SaveResultFile(Path("list.rtresult"), lines);
        SaveResultLines(Path("memo.rtresult"), ResultLines(lines));
        EXPECT_EQ(Content(Path("memo.rtresult")), Content(Path("list.rtresult")));

        ResultLines memo;
        AppendResultFile(Path("memo.rtresult"), memo);
        EXPECT_EQ(memo.ToVector(), ReadResultFile(Path("list.rtresult")));
    }
}

TEST_F(ResultFileTest, AppendingAddsAfterTheMemoAndKeepsItWhenTheFileCannotBeRead) {
    Put(Path("r.txt"), "a\r\n\xD2\xF2\xCE\xAA\nlast");
    ResultLines memo{"kept", ""};
    AppendResultFile(Path("r.txt"), memo);
    AppendResultFile(Path("r.txt"), memo);
    EXPECT_EQ(memo.ToVector(), (Lines{"kept", "", "a", "因为", "last", "a", "因为", "last"}));

    const ResultLines before = memo;
    for (const std::string& bad : {Path("missing.txt"), dir_}) {
        EXPECT_THROW(AppendResultFile(bad, memo), FileError) << bad;
        EXPECT_EQ(memo, before) << bad;
    }
    try {
        AppendResultFile(Path("missing.txt"), memo);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + Path("missing.txt") + "\". No such file or directory");
    }
}

// A memo of some megabytes: a save goes to the file in several pieces.
Lines LargeMemo() {
    Lines lines;
    for (int i = 0; i < 60000; ++i) {
        lines.push_back(i % 3 == 0
                            ? kRootOfTwoBlock[static_cast<size_t>(i) % kRootOfTwoBlock.size()]
                        : i % 3 == 1 ? "第" + std::to_string(i) + "行 😀 €"
                                     : std::string(static_cast<size_t>(i % 97), 'x'));
    }
    return lines;
}

TEST_F(ResultFileTest, LargeMemoSavesAsItsTextForm) {
    const Lines lines = LargeMemo();
    const std::string expected = Utf8ToGbk(ResultText(lines));
    SaveResultFile(Path("big.rtresult"), lines);
    EXPECT_EQ(Content(Path("big.rtresult")), expected);
    SaveResultLines(Path("big-memo.rtresult"), ResultLines(lines));
    EXPECT_EQ(Content(Path("big-memo.rtresult")), expected);
}

TEST_F(ResultFileTest, SaveThatFailsAfterSomePiecesLeavesTheOldFileWhole) {
    const std::string target = Path("old.rtresult");
    Put(target, "old content\r\n");
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        SaveResultLines(target, ResultLines(LargeMemo()));
    } catch (const FileError& e) {
        message = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, "Cannot create file \"" + target + "\". File too large");
    EXPECT_EQ(Content(target), "old content\r\n");
    EXPECT_EQ(Entries(), Lines{"old.rtresult"}) << "a temporary file was left behind";
}

TEST_F(ResultFileTest, FilesBeyondTheLimitsAreRefusedAndLeaveTheMemoAsItWas) {
    // One byte past the size limit, as a sparse file: nothing of it is read.
    const std::string huge = Path("huge.rtresult");
    Put(huge, "");
    ASSERT_EQ(truncate(huge.c_str(), off_t(kResultFileLimits.bytes + 1)), 0);
    // One line past the limit of lines, in a file well below the size limit.
    const std::string many = Path("many.rtresult");
    Put(many, std::string(size_t(kResultFileLimits.lines + 1), '\n'));
    const std::pair<std::string, std::string> cases[] = {
        {huge, "The file \"" + huge + "\" is too large (268435457 bytes; at most 268435456)"},
        {many, "The file \"" + many + "\" has more than 16777216 lines"},
    };
    for (const auto& [path, message] : cases) {
        ResultLines memo{"kept"};
        const size_t memory = memo.memoryBytes();
        try {
            AppendResultFile(path, memo);
            ADD_FAILURE() << "read " << path;
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        EXPECT_EQ(memo.ToVector(), Lines{"kept"});
        EXPECT_EQ(memo.memoryBytes(), memory);
        EXPECT_THROW(ReadResultFile(path), FileError);
    }
    // The last line that fits is read.
    Put(many, std::string(size_t(kResultFileLimits.lines), '\n'));
    ResultLines memo;
    AppendResultFile(many, memo);
    EXPECT_EQ(memo.size(), kResultFileLimits.lines);

    // Lines are counted as they are read: CR LF is one line end, a line
    // without one at the end is a line, and nothing after a zero byte counts.
    const size_t limit = size_t(kResultFileLimits.lines);
    std::string pairs;
    pairs.reserve(2 * limit + 2);
    for (size_t i = 0; i < limit; ++i)
        pairs += "\r\n";
    const std::string zeroFirst = "a\r\n" + std::string(1, '\0') + std::string(limit, '\n');
    const std::pair<std::string, size_t> counted[] = {
        {pairs, limit},
        {"x" + pairs.substr(1), limit},
        {std::string(limit, '\r') + "\n", limit},
        {pairs + "x", limit + 1},
        {"x" + pairs.substr(1) + "\n", limit + 1},
        {zeroFirst, 1},
    };
    for (const auto& [bytes, lines] : counted) {
        Put(many, bytes);
        memo.clear();
        try {
            AppendResultFile(many, memo);
            EXPECT_EQ(memo.size(), lines);
        } catch (const FileError& e) {
            EXPECT_GT(lines, limit) << e.what();
            EXPECT_TRUE(memo.empty());
        }
        EXPECT_EQ(memo.empty(), lines > limit) << lines << " lines";
    }
}

// Files that cost the most memory for their size: every byte a line end or a
// character that grows threefold.
TEST_F(ResultFileTest, AMemoReadFromAFileTakesAtMostThreeTimesItsSize) {
    const size_t n = size_t{1} << 18;
    std::string chinese;
    while (chinese.size() < n)
        chinese +=
            "\xD2\xF2\xCE\xAA"
            "1.41<x<1.42\r\n";
    std::string mixed;
    for (size_t i = 0; mixed.size() < n; ++i)
        mixed += i % 3 == 0 ? "\n" : i % 3 == 1 ? "\xFF" : "\r";
    const std::pair<const char*, std::string> cases[] = {
        {"line feeds", std::string(n, '\n')},
        {"carriage returns", std::string(n, '\r')},
        {"CR LF", std::string(n, '\n').replace(0, n, n / 2, '\r').append(n / 2, '\n')},
        {"empty lines between CR LF",
         [&] {
             std::string s;
             while (s.size() < n)
                 s += "\r\n";
             return s;
         }()},
        {"bytes that form no character", std::string(n, '\xFF')},
        {"euro signs", std::string(n, '\x80')},
        {"a stray byte on each line", mixed},
        {"Chinese lines", chinese},
    };
    for (const auto& [name, bytes] : cases) {
        Put(Path("m.rtresult"), bytes);
        ResultLines memo;
        AppendResultFile(Path("m.rtresult"), memo);
        EXPECT_EQ(memo.ToVector(), ReadResultFile(Path("m.rtresult"))) << name;
        // Three times the file, and a few bytes of bookkeeping.
        EXPECT_LE(memo.memoryBytes(), 3 * bytes.size() + 256) << name;
    }
}

TEST_F(ResultFileTest, ARunAppendedToABigMemoMovesNothingAndClearingGivesTheMemoryBack) {
    std::string file;
    for (int i = 0; i < 200000; ++i)
        file += "\xA1\xFA\xD2\xF2\xCE\xAA" + std::to_string(i) + "\r\n";
    Put(Path("big.rtresult"), file);
    ResultLines memo;
    AppendResultFile(Path("big.rtresult"), memo);
    ASSERT_EQ(memo.size(), 200000u);
    const char* first = memo[0].data();
    const char* last = memo[199999].data();
    const size_t memory = memo.memoryBytes();
    for (int run = 0; run < 100; ++run) {
        memo.append(kRootOfTwoBlock);
        // The lines read stay where they are: nothing is copied to make room.
        ASSERT_EQ(memo[0].data(), first);
        ASSERT_EQ(memo[199999].data(), last);
    }
    // A hundred runs take room for what they hold and a block of some size.
    EXPECT_LE(memo.memoryBytes() - memory, size_t{2} << 20);
    EXPECT_EQ(memo[200000 + 12 * 99 + 11], kRootOfTwoBlock[11]);
    EXPECT_EQ(memo[199999], "→因为199999");

    memo.clear();
    EXPECT_EQ(memo.memoryBytes(), 0u);
    EXPECT_TRUE(memo.empty());
}

TEST_F(ResultFileTest, OpenErrorNamesTheFile) {
    const std::string missing = Path("nothing.rtresult");
    try {
        ReadResultFile(missing);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + missing + "\". No such file or directory");
    }
}

}  // namespace
}  // namespace radexo
