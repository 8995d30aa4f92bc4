/*
 * Tests parsing INI-style text into a KeyValueStore and reading it back. Sections and keys match
 * without regard to case, and values are trimmed and unquoted. ReadInteger uses the whole number
 * rules, and long values are cut to 2047 bytes on a GBK character boundary. A peek over raw text
 * must agree with the parsed store, and KeyValueWriter edits must change only the bytes of the
 * entries they touch. The fixture's scratch folder covers loading, saving and refusing files, and
 * a heap count bounds the memory a header-only file costs.
 */
#include "core/key_value_store.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/text_file.h"
#include "tests/support/key_value_writer.h"
#include "tests/support/scratch_folder.h"

namespace radexo {
namespace {

namespace fs = std::filesystem;
using radexo::testing::KeyValueWriter;

// Each test gets its own scratch folder through ScratchFolderTest (Path, dir_); Bytes returns a
// file's raw contents so saved output can be compared byte for byte.
class KeyValueStoreFiles : public radexo::testing::ScratchFolderTest {
protected:
    static std::string Bytes(const std::string& path) { return ReadWholeFile(path); }
};

// Main appears twice (as Main and main) and Title twice within it, so the sample shows which
// occurrence wins; "[ Rows ]" has padded brackets and "just a line" has no equals sign.
const char* const kSample =
    "[Main]\r\n"
    "Title =  spaced value \t\r\n"
    "dq=\"quoted  \"\r\n"
    "sq=' single '\r\n"
    "odd=\"not matched'\r\n"
    "lone=\"\r\n"
    "empty=\r\n"
    "eq=a=b\r\n"
    "Title=second occurrence\r\n"
    "hex=0x1E\r\n"
    "dollar=$FF\r\n"
    "neg=-$10\r\n"
    "padded=  12  \r\n"
    "quotedint=\"7\"\r\n"
    "trail=12a\r\n"
    "big=2147483648\r\n"
    "just a line\r\n"
    "[main]\r\n"
    "extra=from the second main\r\n"
    "[ Rows ]\r\n"
    "1=x\r\n";

// Each case pins one reading rule: spaces and tabs are trimmed, and a matching pair of double or
// single quotes is removed while the spaces inside are kept. An unmatched or lone quote stays as
// text, only the first '=' splits key from value ("a=b"), and the first Title wins over the later
// one.
TEST(KeyValueStore, ReadingTrimsUnquotesAndIgnoresCase) {
    KeyValueStore s = KeyValueStore::Parse(kSample);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;  // nullptr: missing
    };
    const Case cases[] = {
        {"main", "title", "spaced value"},
        {"MAIN", "TITLE", "spaced value"},
        {"main", "dq", "quoted  "},
        {"main", "sq", " single "},
        {"main", "odd", "\"not matched'"},
        {"main", "lone", "\""},
        {"main", "empty", ""},
        {"main", "eq", "a=b"},
        {"main", "extra", nullptr},  // a second section of the same name is never read
        {"rows", "1", "x"},
        {"main", "missing", nullptr},
        {"nowhere", "title", nullptr},
        {"main", "just a line", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // For a missing entry the loop also checks that the three-argument form hands back its
        // default.
        std::optional<std::string> v = s.ReadString(c.section, c.key);
        if (c.expected) {
            ASSERT_TRUE(v.has_value());
            EXPECT_EQ(*v, c.expected);
        } else {
            EXPECT_FALSE(v.has_value());
            EXPECT_EQ(s.ReadString(c.section, c.key, "fallback"), "fallback");
        }
    }
}

// The sample's hex forms give 0x1E = 30, $FF = 255 and -$10 = -16, and padding and quotes are
// removed before reading; "12a", 2147483648, text and empty values are refused, so they fall back
// to -99.
TEST(KeyValueStore, IntegersGoThroughTheWholeNumberRules) {
    KeyValueStore s = KeyValueStore::Parse(kSample);
    struct Case {
        const char* key;
        Whole expected;
    };
    const Case cases[] = {{"hex", 30},      {"dollar", 255}, {"neg", -16}, {"padded", 12},
                          {"quotedint", 7}, {"trail", -99},  {"big", -99}, {"title", -99},
                          {"empty", -99},   {"missing", -99}};
    for (const Case& c : cases) {
        EXPECT_EQ(s.ReadInteger("main", c.key, -99), c.expected) << c.key;
    }
}

TEST(KeyValueStore, LongValuesAreCutTo2047BytesOnACharacterBoundary) {
    std::string ascii(3000, 'a');
    std::string chinese;
    for (int i = 0; i < 1100; ++i)
        chinese += "\xD6\xD0";  // 中 in GBK
    std::string quoted = "\"" + std::string(2047, 'q') + "\"";
    KeyValueStore s = KeyValueStore::Parse("[s]\r\na=" + ascii + "\r\nc=" + chinese +
                                           "\r\nq=" + quoted + "\r\nx=" + std::string(2047, 'x'));
    EXPECT_EQ(s.ReadString("s", "a")->size(), 2047u);
    std::string cut = *s.ReadString("s", "c");
    // Cutting at 2047 would split the 1024th two-byte character, so 1023 characters (2046 GBK
    // bytes) are kept; the value comes back as UTF-8, hence the conversion before counting.
    EXPECT_EQ(Utf8ToGbk(cut).size(), 2046u);  // 1023 whole characters
    EXPECT_EQ(cut.substr(0, 3), "中");
    // The quoted value is 2049 raw bytes, yet all 2047 q's come back: the quotes do not count
    // toward the limit.
    EXPECT_EQ(*s.ReadString("s", "q"), std::string(2047, 'q'));
    EXPECT_EQ(*s.ReadString("s", "x"), std::string(2047, 'x'));
    // ReadTrimmed applies no length cut.
    EXPECT_EQ(s.ReadTrimmed("s", "a")->size(), 3000u);
}

// A peek reads only the start of a file, the section it looks for and the
// header after it; wherever a zero byte ends the text, it reads as the store.
TEST(KeyValueStore, PeekingReadsAsTheStoreWhereverAZeroByteEndsTheText) {
    const std::string zero(1, '\0');
    // The zero byte falls inside a value, before everything, inside a header, right after a
    // header, between sections and after the last needed entry.
    const std::string texts[] = {
        "[main]\r\nk=v\r\n[1]\r\n1=x\r\n",
        "[main]\r\nk=v" + zero + "w\r\nj=1\r\n[1]\r\n",
        zero + "[main]\r\nk=v\r\n",
        "[main]\r\nk=v\r\n[1" + zero + "]\r\nj=2\r\n[main]\r\nk=u\r\n",
        "[main]\r\nj=1\r\n[1]" + zero + "\r\n1=y\r\n",
        "[x]\r\n" + zero + "[main]\r\nk=v\r\n",
        "[main]\r\nk=v\r\n[1]\r\n1=x" + zero + "\r\n[other]\r\nk=w\r\n",
    };
    for (const std::string& text : texts) {
        const KeyValueStore store = KeyValueStore::Parse(text);
        for (const char* section : {"main", "1", "other", "x"}) {
            for (const char* key : {"k", "j", "1"}) {
                SCOPED_TRACE(::testing::PrintToString(text) + " " + section + "/" + key);
                // All section and key pairs are compared, absent ones included, so the peek and
                // the store must also agree on what is missing.
                EXPECT_EQ(KeyValueStore::PeekRawTrimmed(text, section, key),
                          store.ReadRawTrimmed(section, key));
            }
        }
    }
}

TEST(KeyValueStore, CutGbkKeepsWholeCharacters) {
    // With a limit of 3, keeping the first byte of the two-byte character would split it, so only
    // "ab" remains.
    EXPECT_EQ(CutGbk("ab\xD6\xD0", 3), "ab");
    EXPECT_EQ(CutGbk("ab\xD6\xD0", 4), "ab\xD6\xD0");
    EXPECT_EQ(CutGbk("a\x81\x30\x81\x30z", 4), "a");  // a four-byte form is one character
    EXPECT_EQ(CutGbk("a\x81\x30\x81\x30z", 5), "a\x81\x30\x81\x30");
    EXPECT_EQ(CutGbk("\x80\x80\x80", 2), "\x80\x80");  // the euro sign is one byte
}

TEST(KeyValueStore, WritesChangeOnlyTheirEntries) {
    // Lines the store does not understand, invalid GBK included, survive byte for byte.
    const std::string before =
        "; comment\r\n"
        "[main]\r\n"
        "title = old \r\n"
        "junk \xFF\xFE line\r\n"
        "\r\n"
        "[other]\n"
        "k=v\r"
        "[main]\r\n"
        "title=shadow\r\n";
    KeyValueWriter s(before);
    // Writing an existing key replaces only its value, keeps the file's spelling "title", and
    // stores the value exactly as given, spaces included.
    s.WriteString("MAIN", "Title", " new value ");
    // A new key goes into the first matching section after its last non-blank line, ahead of the
    // blank line; the later [main] is left alone.
    s.WriteString("main", "Added", "\"as is\"");
    s.WriteString("Fresh", "1", "中");
    // In the expected text the lone LF and lone CR line endings of the [other] lines come out as
    // CRLF.
    s.WriteInteger("other", "n", -5);
    const std::string expected =
        "; comment\r\n"
        "[main]\r\n"
        "title= new value \r\n"
        "junk \xFF\xFE line\r\n"
        "Added=\"as is\"\r\n"
        "\r\n"
        "[other]\r\n"
        "k=v\r\n"
        "n=-5\r\n"
        "[main]\r\n"
        "title=shadow\r\n"
        "[Fresh]\r\n"
        "1=\xD6\xD0\r\n";
    EXPECT_EQ(s.ToBytes(), expected);
    // Reading after writing sees the new values, unchanged text read the usual way.
    EXPECT_EQ(*s.ReadString("main", "title"), "new value");
    EXPECT_EQ(*s.ReadString("main", "added"), "as is");
    EXPECT_EQ(*s.ReadString("fresh", "1"), "中");
}

TEST(KeyValueStore, RefusesTextsThatWouldBreakTheFile) {
    KeyValueWriter s;
    // A line break in a value, '=' in a key and ']' in a section name are each refused, and
    // nothing is written, so the store stays empty.
    EXPECT_THROW(s.WriteString("main", "Intro", "a\r\nb"), std::invalid_argument);
    EXPECT_THROW(s.WriteString("main", "k=v", "x"), std::invalid_argument);
    EXPECT_THROW(s.WriteString("ma]in", "k", "x"), std::invalid_argument);
    EXPECT_EQ(s.ToBytes(), "");
}

TEST_F(KeyValueStoreFiles, MissingFileReadsAsEmptyAndIsCreatedOnSave) {
    std::string path = Path("new.ini");
    // A missing file loads as an empty store, so ReadInteger returns its default of 10.
    EXPECT_FALSE(KeyValueStore::Load(path).ReadString("main", "Title").has_value());
    EXPECT_EQ(KeyValueStore::Load(path).ReadInteger("main", "RowCount", 10), 10);
    KeyValueWriter s = KeyValueWriter::Load(path);
    s.WriteString("main", "Title", "标题");
    s.Save(path);
    // The saved file holds the value as GBK bytes with CRLF line endings, and reading it back
    // gives UTF-8 again.
    EXPECT_EQ(Bytes(path), "[main]\r\nTitle=\xB1\xEA\xCC\xE2\r\n");
    EXPECT_EQ(*KeyValueStore::Load(path).ReadString("main", "title"), "标题");
}

TEST_F(KeyValueStoreFiles, UnreadablePathsReadAsEmpty) {
    // A directory, an empty path and /dev/null all load as empty stores without throwing.
    EXPECT_FALSE(KeyValueStore::Load(dir_).HasSection("main"));
    EXPECT_FALSE(KeyValueStore::Load("").HasSection("main"));
    EXPECT_FALSE(KeyValueStore::Load("/dev/null").HasSection("main"));
}

TEST_F(KeyValueStoreFiles, FailedSaveThrowsAndLeavesNoFile) {
    KeyValueWriter s;
    s.WriteString("main", "k", "v");
    EXPECT_THROW(s.Save(Path("no/such/dir/x.ini")), FileError);
    // After both failures the folder is still empty, so a failed save leaves neither a partial nor
    // a temporary file behind.
    EXPECT_THROW(s.Save(dir_), FileError);
    EXPECT_TRUE(fs::is_directory(dir_));
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(KeyValueStoreFiles, OversizedFileIsRefused) {
    std::string path = Path("huge.ini");
    {
        std::ofstream out(path, std::ios::binary);
        out << "[main]\r\n";
    }
    // The file grows by zero bytes to one past the limit, and Load refuses it by size.
    fs::resize_file(path, KeyValueStore::kMaxFileBytes + 1);  // sparse: costs no disk
    EXPECT_THROW(KeyValueStore::Load(path), FileError);
}

// Heap bytes in use, as the allocator counts them (large blocks included);
// 0 where the allocator does not count (sanitizer builds).
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    // uordblks counts bytes in use in the main arena and hblkhd counts bytes in separately mapped
    // large blocks.
    return info.uordblks + info.hblkhd;
}

TEST(KeyValueStore, AFileOfNothingButHeadersCostsASmallMultipleOfItsSize) {
    // The shortest sections a file can hold: three bytes each.
    std::string bytes;
    // Alternating lone CR and lone LF endings check that both end a line; the text is 3,000,000
    // bytes in all.
    for (int i = 0; i < 1'000'000; ++i)
        bytes += i % 2 ? "[]\n" : "[]\r";
    const size_t size = bytes.size();
    const size_t before = HeapInUse();
    if (before == 0)
        GTEST_SKIP() << "the allocator does not count";
    // The buffer was allocated before the first heap count, so held measures only what parsing
    // adds: at most 4,500,000 bytes, 4.5 per section.
    KeyValueStore store = KeyValueStore::Parse(std::move(bytes));
    const size_t held = HeapInUse() - before;
    // Every header counts as its own section, even though all one million share the empty name.
    EXPECT_EQ(store.FileSectionCount(), 1'000'000u);
    EXPECT_EQ(store.FileSectionName(999'999), "");
    // The store takes the bytes over; beyond them it holds a few bytes a section.
    EXPECT_LE(held, size + size / 2) << held << " bytes for a file of " << size;
}

}  // namespace
}  // namespace radexo
