#include "core/text_file.h"
#include "tests/support/failing_folder_syncs.h"
#include "tests/support/other_user.h"
#include "tests/support/scratch_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace radexo {
namespace {

using Lines = std::vector<std::string>;

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(GbkConversion, KnownCharactersBothWays) {
    struct Case {
        std::string utf8;
        std::string gbk;
    };
    const Case cases[] = {
        {"", ""},
        {"x^2=2.\n", "x^2=2.\n"},
        {"因为", "\xD2\xF2\xCE\xAA"},
        {"→又因为1.4^2=1.96<2，",
         "\xA1\xFA\xD3\xD6\xD2\xF2\xCE\xAA"
         "1.4^2=1.96<2\xA3\xAC"},
        {"€", "\x80"},
        {"求根结果保存成功！",
         "\xC7\xF3\xB8\xF9\xBD\xE1\xB9\xFB\xB1\xA3\xB4\xE6\xB3\xC9\xB9\xA6\xA3\xA1"},
        // Characters the code page lacks take their four-byte form.
        {"😀", "\x94\x39\xFC\x36"},
        {"a한b",
         "a\x83\x36\x84\x33"
         "b"},
        {"\xC2\x80", "\x81\x30\x81\x30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.utf8;
    }
}

TEST(GbkConversion, EveryTwoByteCodeAndTheEuroRoundTrip) {
    std::string bad;
    int mapped = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = GbkToUtf8(code);
            if (utf8 == kReplacement)
                continue;
            ++mapped;
            // GB18030's second code of the euro sign reads as the euro, which
            // is written as 0x80.
            const std::string expected = code == "\xA2\xE3" ? "\x80" : code;
            if (Utf8ToGbk(utf8) != expected) {
                std::ostringstream s;
                s << std::hex << lead << trail << ' ';
                bad += s.str();
            }
        }
    }
    EXPECT_EQ(bad, "") << "codes that do not come back";
    // The code page holds some twenty-one thousand characters; far fewer
    // means the converter is not the one intended.
    EXPECT_GT(mapped, 21000);
    EXPECT_EQ(Utf8ToGbk(GbkToUtf8("\x80")), "\x80");
}

TEST(GbkConversion, EveryCharacterSurvivesARoundTrip) {
    // Each Unicode scalar value, written and read back, is itself again.
    std::string lost;
    for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        // glibc's GB18030 tables give a few private-use characters no form
        // that reads back; they are written as '?'.
        if (cp >= 0xE000 && cp <= 0xF8FF)
            continue;
        if (cp > 0xFFFF && cp % 0x101 != 0)
            continue;  // a sample of the other planes
        std::string u;
        if (cp < 0x800) {
            u = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        } else if (cp < 0x10000) {
            u = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (cp & 0x3F))};
        } else {
            u = {static_cast<char>(0xF0 | (cp >> 18)),
                 static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                 static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (cp & 0x3F))};
        }
        if (GbkToUtf8(Utf8ToGbk(u)) != u) {
            std::ostringstream s;
            s << "U+" << std::hex << static_cast<unsigned long>(cp) << ' ';
            lost += s.str();
        }
    }
    EXPECT_EQ(lost, "");
}

TEST(GbkConversion, InvalidUtf8BecomesQuestionMarks) {
    struct Case {
        std::string utf8;
        std::string gbk;
    };
    const Case cases[] = {
        {"\x80", "?"},                 // stray continuation byte
        {"a\xC3", "a?"},               // cut short at the end
        {"\xC0\xAF", "??"},            // overlong slash
        {"\xED\xA0\x80", "???"},       // surrogate
        {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
        {"\xFF因", "?\xD2\xF2"},       // the character after a bad byte survives
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
}

TEST(GbkConversion, BytesThatFormNoCharacterReadAsReplacement) {
    struct Case {
        std::string gbk;
        std::string utf8;
    };
    const Case cases[] = {
        {"\xFF", kReplacement},
        {"a\x81", "a" + kReplacement},                        // lead byte at the end
        {"\x81 b", kReplacement + " b"},                      // lead byte before a space
        {"\x81\x0D\x0A", kReplacement + "\r\n"},              // a line end is never swallowed
        {"\x81\x30\x81", kReplacement + "0" + kReplacement},  // four-byte form cut short
        {"\xFE\x39\xFE\x39", kReplacement + "9" + kReplacement + "9"},  // beyond the last form
        {"\xD2\xF2\xFF\xCE\xAA", "因" + kReplacement + "为"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
}

// Strict UTF-8: no overlong forms, surrogates or values beyond U+10FFFF.
bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
        const unsigned char c = b(0);
        size_t len = c < 0x80                 ? 1
                     : c >= 0xC2 && c <= 0xDF ? 2
                     : c >= 0xE0 && c <= 0xEF ? 3
                     : c >= 0xF0 && c <= 0xF4 ? 4
                                              : 0;
        if (len == 0 || i + len > s.size())
            return false;
        for (size_t k = 1; k < len; ++k) {
            if ((b(k) & 0xC0) != 0x80)
                return false;
        }
        if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) > 0x9F) ||
            (c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) > 0x8F))
            return false;
        i += len;
    }
    return true;
}

std::string Repeat(std::string_view piece, size_t times) {
    std::string s;
    s.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        s += piece;
    return s;
}

// A megabyte of bytes that mostly form no character. Each kind has a known
// decoding, and the whole decodes as its parts: no bad byte reaches past the
// line feed that separates them.
// Every four-byte form of the Basic Multilingual Plane and a sample of the
// others, with some past the last character, reads as glibc's own GB18030
// decoder reads it, or as a byte that forms no character where that refuses it.
TEST(GbkConversion, FourByteFormsReadAsTheSystemsDecoderReadsThem) {
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string wrong;
    for (unsigned a = 0x81; a <= 0xFE; ++a) {
        for (unsigned b = 0x30; b <= 0x39; ++b) {
            for (unsigned c = 0x81; c <= 0xFE; ++c) {
                for (unsigned d = 0x30; d <= 0x39; ++d) {
                    if (a > 0x84 && (a * 7 + b * 3 + c * 5 + d) % 61 != 0)
                        continue;
                    char in[4] = {char(a), char(b), char(c), char(d)};
                    char out[16];
                    char* src = in;
                    char* dst = out;
                    size_t srcLeft = 4, dstLeft = sizeof out;
                    const bool ok =
                        iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1) && srcLeft == 0;
                    iconv(cd, nullptr, nullptr, nullptr, nullptr);
                    const std::string ours = GbkToUtf8(std::string(in, 4));
                    const bool same = ok ? ours == std::string(out, size_t(dst - out))
                                         : ours.rfind(kReplacement, 0) == 0;
                    if (!same && wrong.size() < 200) {
                        std::ostringstream s;
                        s << std::hex << a << ' ' << b << ' ' << c << ' ' << d << "; ";
                        wrong += s.str();
                    }
                }
            }
        }
    }
    iconv_close(cd);
    EXPECT_EQ(wrong, "");
}

TEST(GbkConversion, HostileBytesDecodeToTheirKnownShape) {
    constexpr size_t kPart = size_t{1} << 18;
    std::mt19937 random(20240611);
    std::string noise(kPart, '\0');
    for (char& c : noise)
        c = static_cast<char>(random() % 256);
    struct Part {
        const char* name;
        std::string bytes;
        std::string utf8;  // empty: only the shape is known
    };
    const Part parts[] = {
        {"a run of 0xFF", std::string(kPart, '\xFF'), Repeat(kReplacement, kPart)},
        {"lead bytes before spaces", Repeat("\x81 ", kPart / 2),
         Repeat(kReplacement + " ", kPart / 2)},
        {"lead bytes at line ends", Repeat("\xFE\r", kPart / 2),
         Repeat(kReplacement + "\r", kPart / 2)},
        {"four-byte forms cut short", Repeat("\x81\x30\x81 ", kPart / 4),
         Repeat(kReplacement + "0" + kReplacement + " ", kPart / 4)},
        {"random bytes", noise, ""},
    };
    std::string whole;
    std::string expected;
    for (const Part& p : parts) {
        const std::string utf8 = GbkToUtf8(p.bytes);
        EXPECT_TRUE(IsValidUtf8(utf8)) << p.name;
        EXPECT_LE(utf8.size(), 3 * p.bytes.size()) << p.name;
        if (!p.utf8.empty()) {
            EXPECT_EQ(utf8, p.utf8) << p.name;
        }
        whole += p.bytes + "\n";
        expected += utf8 + "\n";
    }
    EXPECT_EQ(GbkToUtf8(whole), expected);

    // No character spans a line end, so lines decode as the whole does.
    Lines byLine;
    for (const std::string& line : SplitTextLines(noise))
        byLine.push_back(GbkToUtf8(line));
    EXPECT_EQ(byLine, SplitTextLines(GbkToUtf8(noise)));
}

// Decodes a character at a time, each through the decoder on its own bytes
// alone: the way the bytes split into characters, worked out plainly.
std::string DecodeCharacterByCharacter(std::string_view s) {
    auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    auto lead = [](unsigned char c) { return c >= 0x81 && c <= 0xFE; };
    auto digit = [](unsigned char c) { return c >= 0x30 && c <= 0x39; };
    auto trail = [](unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; };
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        if (i + 3 < s.size() && lead(at(i)) && digit(at(i + 1)) && lead(at(i + 2)) &&
            digit(at(i + 3))) {
            // A form that stands for a character reads as one, with no
            // digit left over.
            const std::string four = GbkToUtf8(s.substr(i, 4));
            if (std::none_of(four.begin(), four.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
                out += four;
                i += 4;
                continue;
            }
        }
        const size_t len = i + 1 < s.size() && lead(at(i)) && trail(at(i + 1)) ? 2 : 1;
        out += GbkToUtf8(s.substr(i, len));
        i += len;
    }
    return out;
}

// Long mixtures of every kind of character and of bytes that form none, in
// every alignment, decode as they do a character at a time, whatever the
// decoder does with long texts to go faster.
TEST(GbkConversion, LongTextsDecodeAsTheyDoCharacterByCharacter) {
    std::mt19937 random(4711);
    auto pick = [&](unsigned lo, unsigned hi) {
        return static_cast<char>(lo + random() % (hi - lo + 1));
    };
    std::string text;
    while (text.size() < 200000) {
        switch (random() % 12) {
            case 0:
                text += pick(0x20, 0x7E);
                break;
            case 1:
                text += random() % 2 ? "\r\n" : "\n";
                break;
            case 2:
                text += {pick(0xB0, 0xF7), pick(0xA1, 0xFE)};
                break;  // GB2312
            case 3:
                text += {pick(0x81, 0xFE), pick(0x40, 0xFE)};
                break;  // any two-byte code
            case 4:
                text += {pick(0x81, 0xFE), pick(0x30, 0x39)};
                break;  // lead and digit
            case 5:
                text += {pick(0x81, 0x84), pick(0x30, 0x39), pick(0x81, 0xFE), pick(0x30, 0x39)};
                break;
            case 6:
                text += {pick(0x90, 0xE3), pick(0x30, 0x39), pick(0x81, 0xFE), pick(0x30, 0x39)};
                break;
            case 7:
                text += {pick(0x84, 0x8F), pick(0x30, 0x39), pick(0x81, 0xFE), pick(0x30, 0x39)};
                break;
            case 8:
                text += random() % 2 ? '\x80' : '\xFF';
                break;
            case 9:
                text += {pick(0x81, 0xFE), '\x7F'};
                break;
            case 10:
                text.append(random() % 100, pick(0x30, 0x39));
                break;  // ASCII runs
            default:
                text += pick(0x80, 0xFF);
                break;
        }
    }
    for (size_t shift = 0; shift < 4; ++shift) {
        const std::string_view part = std::string_view(text).substr(shift);
        EXPECT_EQ(GbkToUtf8(part), DecodeCharacterByCharacter(part)) << "from byte " << shift;
    }
    // Random bytes, and runs of lead bytes (where a code begins is settled
    // only by the run's first byte) of every length.
    std::string noise(100000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random() % 256);
    EXPECT_EQ(GbkToUtf8(noise), DecodeCharacterByCharacter(noise));
    std::string runs;
    for (size_t len = 1; len < 140; ++len)
        runs += std::string(len, '\xB0') + "A" + std::string(len, '\x81') + "\x30\x81\x30";
    EXPECT_EQ(GbkToUtf8(runs), DecodeCharacterByCharacter(runs));
}

TEST(GbkConversion, AppendingKeepsWhatTheBufferHeld) {
    std::string gbk = "head:";
    AppendUtf8AsGbk("因为😀", gbk);
    EXPECT_EQ(gbk, "head:\xD2\xF2\xCE\xAA\x94\x39\xFC\x36");
    std::string utf8 = "head:";
    AppendGbkAsUtf8("\xD2\xF2\xFF", utf8);
    EXPECT_EQ(utf8, "head:因" + kReplacement);

    // Many pieces through one writer give the text of their concatenation.
    std::string many = "x";
    {
        GbkWriter writer(many, 4);
        for (const char* piece : {"求根", "", "a\r\n", "€", "\xFF", "한"})
            writer.Append(piece);
    }
    EXPECT_EQ(many, "x" + Utf8ToGbk("求根a\r\n€\xFF한"));
}

TEST(SplitTextLines, LineEnds) {
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},  // LF then a lone CR: two line ends
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"\n\n\n", {"", "", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {std::string("ab\0cd\r\nef", 9), {"ab"}},
        {std::string("\0ab", 3), {}},
        {std::string("ab\r\n\0\r\n", 7), {"ab"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text;
}

class TextFileTest : public radexo::testing::ScratchFolderTest {
protected:
    static mode_t ModeOf(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        return st.st_mode & 07777;
    }
    // The names in any folder, sorted.
    static std::vector<std::string> EntriesOf(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(TextFileTest, ReadsBytesUnchanged) {
    std::string bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    Put(Path("f"), bytes);
    EXPECT_EQ(ReadWholeFile(Path("f")), bytes);
    EXPECT_EQ(ReadWholeFileBytes(Path("f")).view(), bytes);
    Put(Path("empty"), "");
    EXPECT_EQ(ReadWholeFile(Path("empty")), "");
    EXPECT_EQ(ReadWholeFileBytes(Path("empty")).view(), "");
    // A file whose length says nothing of its content (the system's own
    // files say 0) is read to its end all the same.
    const FileBytes status = ReadWholeFileBytes("/proc/self/status");
    EXPECT_NE(status.view().find("Name:"), std::string_view::npos);
}

// Keeps what ReadTextFileLines hands on, and what it announced first.
class RecordingSink : public TextLineSink {
public:
    void Expect(std::uint64_t fileBytes) override {
        ++expects;
        expectedFileBytes = fileBytes;
        EXPECT_TRUE(lines_.empty() && current_.empty()) << "announced after the first piece";
    }
    void Append(std::string_view piece) override { current_ += piece; }
    void EndLine() override {
        lines_.push_back(current_);
        current_.clear();
    }
    const Lines& lines() const {
        EXPECT_EQ(current_, "") << "a piece without its line end";
        return lines_;
    }
    size_t bytes() const {
        size_t n = 0;
        for (const std::string& line : lines_)
            n += line.size();
        return n;
    }

    int expects = 0;
    std::uint64_t expectedFileBytes = 0;

private:
    Lines lines_;
    std::string current_;
};

// Files far longer than any read buffer, with every kind of character, bad
// byte and line end falling on every offset: read line by line they give
// what the whole file split and decoded in memory gives.
TEST_F(TextFileTest, ReadsLinesAsTheWholeTextSplitAndDecoded) {
    const std::string units[] = {"a",
                                 "\xD2\xF2",
                                 "\x94\x39\xFC\x36",
                                 "\x81\x30\x81\x30",
                                 "\x80",
                                 "\r\n",
                                 "\r",
                                 "\n",
                                 "\x81",
                                 "\xFF",
                                 "\x81\x30\x81",
                                 "\xA1\xFA"
                                 "1.41<x<",
                                 "\r\r\n",
                                 "\n\r",
                                 "\xAA\xA1"};
    std::mt19937 random(7);
    std::string body;
    while (body.size() < 300000)
        body += units[random() % std::size(units)];
    for (const std::string& tail : {std::string(), std::string("\r\n"), std::string("\x81"),
                                    std::string("x\0ignored\r\n", 12)}) {
        for (size_t pad = 0; pad < 8; ++pad) {
            const std::string bytes = std::string(pad, 'p') + body + tail;
            Put(Path("f"), bytes);
            Lines expected;
            for (const std::string& line : SplitTextLines(bytes))
                expected.push_back(GbkToUtf8(line));
            RecordingSink sink;
            ReadTextFileLines(Path("f"), sink);
            ASSERT_EQ(sink.lines(), expected) << "pad " << pad << ", tail " << tail.size();
            EXPECT_EQ(sink.expects, 1);
            // The bounds the announced size sets hold.
            EXPECT_EQ(sink.expectedFileBytes, bytes.size());
            EXPECT_LE(expected.size(), bytes.size());
            EXPECT_LE(sink.bytes(), 3 * bytes.size());
        }
    }
}

TEST_F(TextFileTest, ReadsLinesOfADeviceAndRefusesWhatCannotBeRead) {
    RecordingSink empty;
    ReadTextFileLines("/dev/null", empty);
    EXPECT_EQ(empty.lines(), Lines{});
    EXPECT_EQ(empty.expects, 1);

    RecordingSink untouched;
    EXPECT_THROW(ReadTextFileLines(Path("missing"), untouched), FileError);
    EXPECT_THROW(ReadTextFileLines(dir_, untouched), FileError);
    EXPECT_EQ(untouched.expects, 0);
    EXPECT_EQ(untouched.lines(), Lines{});
}

TEST_F(TextFileTest, FilesBeyondTheLimitsAreRefusedBeforeTheSinkHearsOfThem) {
    Put(Path("ten"), "0123456789");
    Put(Path("lines"), "a\nb\r\nc\rd\n");  // 4 lines in 10 bytes
    struct Case {
        const char* file;
        TextLimits limits;
        const char* refusal;  // empty: read
    };
    const Case cases[] = {
        {"ten", {10, 10}, ""},
        {"ten", {9, UINT64_MAX}, "is too large (10 bytes; at most 9)"},
        {"lines", {UINT64_MAX, 4}, ""},
        {"lines", {UINT64_MAX, 3}, "has more than 3 lines"},
        {"lines", {10, 9}, ""},  // counted: 4 lines
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        std::string refusal;
        try {
            ReadTextFileLines(Path(c.file), sink, c.limits);
        } catch (const FileError& e) {
            refusal = e.what();
        }
        if (*c.refusal == '\0') {
            EXPECT_EQ(refusal, "") << c.file;
            EXPECT_EQ(sink.expects, 1);
        } else {
            EXPECT_EQ(refusal, "The file \"" + Path(c.file) + "\" " + c.refusal);
            EXPECT_EQ(sink.expects, 0);
            EXPECT_EQ(sink.lines(), Lines{});
        }
    }
}

TEST_F(TextFileTest, ReadFailuresCarryTheSystemReason) {
    const std::string missing = Path("missing.rtresult");
    try {
        ReadWholeFile(missing);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + missing + "\". No such file or directory");
    }
    try {
        ReadWholeFile(dir_);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + dir_ + "\". Is a directory");
    }
}

TEST_F(TextFileTest, WriteCreatesAndReplacesLeavingNothingElse) {
    const std::string target = Path("a.rtresult");
    WriteWholeFile(target, "first\r\n");
    EXPECT_EQ(Content(target), "first\r\n");
    WriteWholeFile(target, "");
    EXPECT_EQ(Content(target), "");
    WriteWholeFile(target, "third");
    EXPECT_EQ(Content(target), "third");
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.rtresult"});
}

TEST_F(TextFileTest, WriteKeepsTheTargetsPermissionsAndUsesTheUmaskForNewFiles) {
    const std::string target = Path("kept");
    Put(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    WriteWholeFile(target, "new");
    EXPECT_EQ(ModeOf(target), 0640u);

    mode_t mask = umask(022);
    WriteWholeFile(Path("fresh"), "x");
    umask(mask);
    EXPECT_EQ(ModeOf(Path("fresh")), 0644u);
}

TEST_F(TextFileTest, WriteThroughALinkReplacesTheLinkedFile) {
    Put(Path("real"), "old");
    ASSERT_EQ(symlink("real", Path("link").c_str()), 0);
    WriteWholeFile(Path("link"), "new");
    EXPECT_EQ(Content(Path("real")), "new");
    struct stat st {};
    ASSERT_EQ(lstat(Path("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(TextFileTest, WriteIntoAMissingFolderFailsAndLeavesNothing) {
    const std::string target = Path("no/such/folder/x.rtresult");
    try {
        WriteWholeFile(target, "data");
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + target + "\". No such file or directory");
    }
    EXPECT_TRUE(Entries().empty());
}

TEST_F(TextFileTest, WriteOverAFolderFails) {
    ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
    try {
        WriteWholeFile(Path("sub"), "data");
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + Path("sub") + "\". Is a directory");
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"sub"});
}

// What `write` fails with while files may grow to `limit` bytes, past which
// writes fail with "File too large"; empty when it does not fail.
template <class Write>
std::string FailureUnderFileSizeLimit(rlim_t limit, Write&& write) {
    struct rlimit saved {};
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0)
        return "cannot read the file size limit";
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = limit;
    std::string message;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
        message = "cannot set the file size limit";
    } else {
        try {
            write();
        } catch (const FileError& e) {
            message = e.what();
        }
        setrlimit(RLIMIT_FSIZE, &saved);
    }
    std::signal(SIGXFSZ, oldHandler);
    return message;
}

TEST_F(TextFileTest, WriteThatFailsMidwayLeavesTheOldFileWhole) {
    const std::string target = Path("old.rtresult");
    const std::string old = "old content\r\n";
    Put(target, old);
    // A file size limit makes the write stop partway with "File too large".
    const std::string message =
        FailureUnderFileSizeLimit(4096, [&] { WriteWholeFile(target, std::string(100000, 'x')); });
    EXPECT_EQ(message, "Cannot create file \"" + target + "\". File too large");
    EXPECT_EQ(Content(target), old);
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.rtresult"});
}

TEST_F(TextFileTest, PiecewiseWriteReplacesOnlyOnCommit) {
    const std::string target = Path("t.rtresult");
    Put(target, "old");
    {
        SafeFileWriter file(target);
        file.Write("new ");
        file.Write("");
        file.Write("content");
        EXPECT_EQ(Content(target), "old") << "replaced before the commit";
        file.Commit();
    }
    EXPECT_EQ(Content(target), "new content");
    {
        // Abandoned halfway, as when the code producing the pieces throws.
        SafeFileWriter file(target);
        file.Write("half");
    }
    EXPECT_EQ(Content(target), "new content");
    EXPECT_EQ(Entries(), std::vector<std::string>{"t.rtresult"});
}

// Pieces handed over to be written later arrive in order with those written
// at once; a writer abandoned with pieces under way leaves the target as it
// was; a piece that fails to be written fails a later call, and the old file
// stays whole; a child made by fork writes pieces later too.
TEST_F(TextFileTest, PiecesWrittenLaterArriveInOrderAlsoInAChildAndTheirFailuresAreReported) {
    const std::string target = Path("t.rtresult");
    Put(target, "old");
    std::string expected;
    auto pieceNumber = [](int i) { return std::string(5000 + i, static_cast<char>('a' + i % 26)); };
    {
        SafeFileWriter file(target);
        for (int i = 0; i < 40; ++i) {
            std::string piece = pieceNumber(i);
            expected += piece;
            if (i % 7 == 3) {
                file.Write(piece);
            } else {
                file.WriteLater(piece);
                EXPECT_TRUE(piece.empty());
            }
        }
        file.Commit();
    }
    EXPECT_EQ(Content(target), expected);
    {
        SafeFileWriter file(target);
        for (int i = 0; i < 10; ++i) {
            std::string piece = pieceNumber(i);
            file.WriteLater(piece);
        }
    }
    EXPECT_EQ(Content(target), expected);

    const std::string message = FailureUnderFileSizeLimit(20000, [&] {
        SafeFileWriter file(target);
        for (int i = 0; i < 10; ++i) {
            std::string piece = pieceNumber(i);
            file.WriteLater(piece);
        }
        file.Commit();
    });
    EXPECT_EQ(message, "Cannot create file \"" + target + "\". File too large");
    EXPECT_EQ(Content(target), expected);
    EXPECT_EQ(Entries(), std::vector<std::string>{"t.rtresult"});

    // A child made by fork, which has none of the parent's threads, still
    // writes pieces later (a hang is cut short by the alarm).
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);
        SafeFileWriter file(target);
        std::string piece = pieceNumber(0);
        file.WriteLater(piece);
        piece = pieceNumber(1);
        file.WriteLater(piece);
        file.Commit();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Content(target), pieceNumber(0) + pieceNumber(1));
}

std::string SaveError(const std::string& target, const std::string& bytes) {
    try {
        WriteWholeFile(target, bytes);
    } catch (const FileError& e) {
        return e.what();
    }
    return "";
}

TEST_F(TextFileTest, WriteIntoAFolderWithoutWriteAccessFails) {
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("locked").c_str(), 0755), 0);
    Put(Path("locked/f"), "old");
    ASSERT_EQ(chmod(Path("locked/f").c_str(), 0666), 0);
    ASSERT_EQ(chmod(Path("locked").c_str(), 0555), 0);
    {
        // Root may write anywhere: the write is made as another user.
        testing::OtherUser user;
        if (!user.bound())
            GTEST_SKIP() << "cannot take another user's identity";
        EXPECT_EQ(SaveError(Path("locked/f"), "new"),
                  "Cannot create file \"" + Path("locked/f") + "\". Permission denied");
    }
    EXPECT_EQ(Content(Path("locked/f")), "old");
    chmod(Path("locked").c_str(), 0755);
}

// What a refused save reports, or "" when it succeeded.
TEST_F(TextFileTest, WriteFailsWhereAPlainWriteWouldAndLeavesTheFile) {
    // Replacing by rename needs only the folder's permission: a file the user
    // may not write stood in a folder anyone may write to.
    ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
    Put(Path("read-only"), "old");
    ASSERT_EQ(chmod(Path("read-only").c_str(), 0444), 0);
    Put(Path("theirs"), "old");
    ASSERT_EQ(chmod(Path("theirs").c_str(), 0644), 0);
    {
        testing::OtherUser user;
        if (!user.bound())
            GTEST_SKIP() << "cannot take another user's identity";
        EXPECT_EQ(SaveError(Path("read-only"), "new"),
                  "Cannot create file \"" + Path("read-only") + "\". Permission denied");
        if (user.switched()) {
            EXPECT_EQ(SaveError(Path("theirs"), "new"),
                      "Cannot create file \"" + Path("theirs") + "\". Permission denied");
        }
        // The folder is writable, so a new file beside them is no problem.
        EXPECT_EQ(SaveError(Path("mine"), "new"), "");
    }
    EXPECT_EQ(Content(Path("read-only")), "old");
    EXPECT_EQ(Content(Path("theirs")), "old");
    EXPECT_EQ(ModeOf(Path("read-only")), 0444u);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"mine", "read-only", "theirs"}));
}

// The saved file has the owner, group and mode of the one it replaced,
// whoever saves it and whatever group the folder gives new files.
TEST_F(TextFileTest, WriteKeepsTheOwnerAndGroupOfTheFileReplaced) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to someone else";
    constexpr uid_t kRoot = 0;
    constexpr uid_t kNobody = testing::OtherUser::kNobody;
    struct Case {
        const char* folder;  // root's, with this group and mode
        gid_t folderGroup;
        mode_t folderMode;
        uid_t owner;  // of the file replaced
        gid_t group;
        mode_t mode;
        bool byNobody;  // saved by "nobody" rather than root
    };
    const Case cases[] = {
        {"plain", kRoot, 0755, kNobody, kNobody, 0640, false},
        // A set-group-id folder gives a new file its own group, which here
        // is not the group of the process either.
        {"setgid-other-group", kNobody, 02775, kRoot, kRoot, 06750, false},
        {"setgid-by-owner", kRoot, 02777, kNobody, kNobody, 0640, true},
    };
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = Path(c.folder);
        const std::string target = folder + "/owned";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(chown(folder.c_str(), kRoot, c.folderGroup), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        Put(target, "old");
        ASSERT_EQ(chown(target.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
        if (c.byNobody) {
            testing::OtherUser user;
            if (!user.switched())
                GTEST_SKIP() << "cannot take another user's identity";
            EXPECT_EQ(SaveError(target, "new"), "");
        } else {
            EXPECT_EQ(SaveError(target, "new"), "");
        }
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(Content(target), "new");
    }
}

// A folder the user may write to but not read, such as a drop box: the new
// file is made and replaced there as anywhere else.
TEST_F(TextFileTest, WriteIntoAFolderThatCannotBeRead) {
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("drop").c_str(), 0700), 0);
    ASSERT_EQ(chmod(Path("drop").c_str(), 0333), 0);
    {
        testing::OtherUser user;
        if (!user.bound())
            GTEST_SKIP() << "cannot take another user's identity";
        const int readable = open(Path("drop").c_str(), O_RDONLY | O_DIRECTORY);
        if (readable >= 0)
            close(readable);
        ASSERT_LT(readable, 0) << "the folder can be read";
        EXPECT_EQ(SaveError(Path("drop/f"), "first"), "");
        EXPECT_EQ(SaveError(Path("drop/f"), "second"), "");
    }
    ASSERT_EQ(chmod(Path("drop").c_str(), 0755), 0);
    EXPECT_EQ(Content(Path("drop/f")), "second");
    EXPECT_EQ(EntriesOf(Path("drop")), std::vector<std::string>{"f"});
}

TEST_F(TextFileTest, WriteThroughLinksCreatesWhatADanglingOneNamesAndRefusesLoops) {
    // A dangling link, absolute and relative (read from the link's own folder).
    ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink(Path("absolute-target").c_str(), Path("absolute").c_str()), 0);
    ASSERT_EQ(symlink("relative-target", Path("sub/relative").c_str()), 0);
    ASSERT_EQ(symlink("sub/relative", Path("chain").c_str()), 0);
    WriteWholeFile(Path("absolute"), "a");
    WriteWholeFile(Path("chain"), "c");
    EXPECT_EQ(Content(Path("absolute-target")), "a");
    EXPECT_EQ(Content(Path("sub/relative-target")), "c");
    for (const char* link : {"absolute", "chain", "sub/relative"}) {
        struct stat st {};
        ASSERT_EQ(lstat(Path(link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link << " was replaced";
    }

    ASSERT_EQ(symlink("loop-b", Path("loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", Path("loop-b").c_str()), 0);
    ASSERT_EQ(symlink("self", Path("self").c_str()), 0);
    for (const char* link : {"loop-a", "self"}) {
        EXPECT_EQ(SaveError(Path(link), "x"),
                  "Cannot create file \"" + Path(link) + "\". Too many levels of symbolic links");
        struct stat st {};
        ASSERT_EQ(lstat(Path(link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link << " was replaced";
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"absolute", "absolute-target", "chain", "loop-a",
                                                   "loop-b", "self", "sub"}));
}

TEST_F(TextFileTest, WriteRefusesWhatIsNotARegularFile) {
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink("pipe", Path("to-pipe").c_str()), 0);
    for (const char* name : {"pipe", "to-pipe"}) {
        EXPECT_EQ(SaveError(Path(name), "x"),
                  "Cannot create file \"" + Path(name) + "\". Not a regular file");
    }
    struct stat st {};
    ASSERT_EQ(stat(Path("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // A device of the test's own: a save that replaced a device by mistake
    // must not take the system's.
    if (mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        EXPECT_EQ(SaveError(Path("null"), "x"),
                  "Cannot create file \"" + Path("null") + "\". Not a regular file");
        ASSERT_EQ(stat(Path("null").c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        unlink(Path("null").c_str());
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"pipe", "to-pipe"}));
}

TEST_F(TextFileTest, WriteTakesNamesAsLongAsTheSystemAllows) {
    std::string chinese;
    for (int i = 0; i < 80; ++i)
        chinese += "开";
    // 246 and 255 bytes: the longest name a folder entry may have.
    const std::string names[] = {chinese + ".kfini", std::string(249, 'n') + ".cfini"};
    for (const std::string& name : names) {
        WriteWholeFile(Path(name), "first");
        WriteWholeFile(Path(name), "second");
        EXPECT_EQ(Content(Path(name)), "second");
    }
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(TextFileTest, ASaveCutShortLeavesNothingBeside) {
    const std::string target = Path("t.rtresult");
    Put(target, "old");
    // While the content is being written there is nothing to see but the
    // old file, and a process that dies there (no destructor runs) leaves
    // nothing behind.
    {
        SafeFileWriter file(target);
        file.Write("half");
        EXPECT_EQ(Entries(), std::vector<std::string>{"t.rtresult"});
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SafeFileWriter* file = new SafeFileWriter(target);
        file->Write(std::string(1 << 20, 'x'));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Entries(), std::vector<std::string>{"t.rtresult"});
    EXPECT_EQ(Content(target), "old");
}

// Saves made while it lives use named temporary files or unnamed ones.
class TemporaryFiles {
public:
    explicit TemporaryFiles(bool named) { PreferNamedTemporaryFiles(named); }
    ~TemporaryFiles() { PreferNamedTemporaryFiles(false); }
    TemporaryFiles(const TemporaryFiles&) = delete;
    TemporaryFiles& operator=(const TemporaryFiles&) = delete;
};

// A folder renamed while a save is under way, with a new folder made under
// its old name, still gets the new file: every name is taken in the folder
// the save started in, and nothing is left in either folder.
TEST_F(TextFileTest, AFolderRenamedDuringASaveGetsTheFile) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
        const TemporaryFiles temporaries(named);
        const std::string folder = Path("folder");
        const std::string moved = Path("moved");
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        Put(folder + "/t.rtresult", "old");
        {
            SafeFileWriter file(folder + "/t.rtresult");
            file.Write("new");
            ASSERT_EQ(rename(folder.c_str(), moved.c_str()), 0);
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
            EXPECT_NO_THROW(file.Commit());
        }
        EXPECT_EQ(Content(moved + "/t.rtresult"), "new");
        EXPECT_EQ(EntriesOf(moved), std::vector<std::string>{"t.rtresult"});
        EXPECT_EQ(EntriesOf(folder), std::vector<std::string>{});
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(moved);
    }
}

// A folder that cannot be synced once the new file has taken the old one's
// place fails the save, which says that the new content is there all the same.
TEST_F(TextFileTest, AFolderThatCannotBeSyncedFailsTheSaveWithTheNewFileInPlace) {
    const testing::FailingFolderSyncs failing;
    const std::string target = Path("t.rtresult");
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
        const TemporaryFiles temporaries(named);
        Put(target, "old");
        EXPECT_EQ(SaveError(target, named ? "named" : "unnamed"),
                  "The new content of file \"" + target +
                      "\" was written and is in place, but may not have reached the disk yet. "
                      "Input/output error");
        EXPECT_EQ(Content(target), named ? "named" : "unnamed");
        EXPECT_EQ(Entries(), std::vector<std::string>{"t.rtresult"});
    }
}

// Where unnamed temporary files are not to be had, a named one stands in.
class NamedTemporaryTest : public TextFileTest {
protected:
    void SetUp() override {
        TextFileTest::SetUp();
        PreferNamedTemporaryFiles(true);
    }
    void TearDown() override {
        PreferNamedTemporaryFiles(false);
        TextFileTest::TearDown();
    }
};

TEST_F(NamedTemporaryTest, ReplacesOnCommitAndRemovesWhatIsAbandoned) {
    const std::string target = Path(std::string(240, 'n') + ".rtresult");
    Put(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    {
        SafeFileWriter file(target);
        file.Write("half");
        EXPECT_EQ(Entries().size(), 2u) << "the named temporary file";
    }
    EXPECT_EQ(Content(target), "old");
    EXPECT_EQ(Entries().size(), 1u);
    WriteWholeFile(target, "new");
    EXPECT_EQ(Content(target), "new");
    EXPECT_EQ(ModeOf(target), 0600u);
    EXPECT_EQ(Entries().size(), 1u);
}

}  // namespace
}  // namespace radexo
