#include "core/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/key_value_store.h"
#include "core/text_file.h"
#include "tests/support/failing_folder_syncs.h"
#include "tests/support/key_value_writer.h"
#include "tests/support/other_user.h"
#include "tests/support/scratch_folder.h"

namespace radexo {
namespace {

namespace fs = std::filesystem;
constexpr RecorderKind P = RecorderKind::Power;
constexpr RecorderKind R = RecorderKind::Root;

// Lines joined with CR LF, each line ended by one.
std::string CrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

const std::vector<std::string> kExampleLines = {"[main]",
                                                "Title=乘方记录器",
                                                "Intro=二的乘方",
                                                "RowCount=3",
                                                "Height=214",
                                                "Width=478",
                                                "DefaultRowHeight=20",
                                                "colwidth0=30",
                                                "colwidth1=120",
                                                "colwidth2=120",
                                                "colwidth3=180",
                                                "[1]",
                                                "1=2",
                                                "2=10",
                                                "3=1024",
                                                "[2]",
                                                "1=3",
                                                "2=2",
                                                "3=9",
                                                "[3]",
                                                "1=",
                                                "2=",
                                                "3="};

class RecordFileTest : public radexo::testing::ScratchFolderTest {
protected:
    // A file written from UTF-8 lines, stored in GBK with CR LF.
    std::string FileOf(const std::string& name, const std::vector<std::string>& lines) {
        std::string path = Path(name);
        Put(path, Utf8ToGbk(CrLf(lines)));
        return path;
    }
    static RecordTable ExampleTable() {
        RecordTable t(P);
        t.setIntroLine("简介：二的乘方");
        t.SetDataRowCount(2);
        t.setRow(1, {"2", "10", "1024"});
        t.setRow(2, {"3", "2", "9"});
        return t;
    }
    static RecordTable TwoRows(RecorderKind kind) {
        RecordTable t(kind);
        t.SetDataRowCount(2);
        t.setRow(1, {"a", "b", "c"});
        t.setRow(2, {"d", "e", "f"});
        return t;
    }
};

TEST_F(RecordFileTest, SaveWritesTheExampleByteForByte) {
    std::string path = Path("example.cfini");
    SaveRecordFile(ExampleTable(), path);
    std::string bytes = ReadWholeFile(path);
    EXPECT_EQ(bytes, Utf8ToGbk(CrLf(kExampleLines)));
    // GBK, not UTF-8: 二 is B6 FE.
    EXPECT_NE(bytes.find("Intro=\xB6\xFE"), std::string::npos);
    EXPECT_EQ(bytes.find('\n', 0), bytes.find('\r', 0) + 1);
}

TEST_F(RecordFileTest, SaveOfInitialTables) {
    std::string rootPath = Path("root.kfini");
    SaveRecordFile(RecordTable(R), rootPath);
    KeyValueStore root = KeyValueStore::Load(rootPath);
    EXPECT_EQ(*root.ReadTrimmed("main", "Title"), "开方记录器");
    EXPECT_NE(ReadWholeFile(rootPath).find(Utf8ToGbk("Intro=开方记录器 \r\n")), std::string::npos);
    EXPECT_EQ(root.ReadInteger("main", "RowCount", 0), 10);
    for (int r = 1; r <= 10; ++r) {
        for (const char* k : {"1", "2", "3"}) {
            EXPECT_EQ(root.ReadString(std::to_string(r), k), std::string());
        }
    }
    EXPECT_FALSE(root.HasSection("11"));

    std::string powerPath = Path("power.cfini");
    SaveRecordFile(RecordTable(P), powerPath);
    EXPECT_NE(ReadWholeFile(powerPath).find("Intro=Made By Vornak   \r\n"), std::string::npos);
    RecordTable back(P);
    OpenRecordFile(back, powerPath);
    EXPECT_EQ(back.introLine(), "简介：Made By Vornak");
    EXPECT_EQ(back.rowCount(), 9);
}

TEST_F(RecordFileTest, OpenReplacesEverything) {
    std::string path = FileOf("example.cfini", kExampleLines);
    for (RecorderKind kind : {P, R}) {
        RecordTable t(kind);
        t.setRowHeight(30);
        t.setCurrentRow(9);
        t.setCell(1, 1, "old");
        OpenRecordFile(t, path);
        EXPECT_EQ(t.title(), "乘方记录器");
        EXPECT_EQ(t.introLine(), "简介：二的乘方");
        EXPECT_EQ(t.rowCount(), 2);
        EXPECT_EQ(t.currentRow(), 2);
        EXPECT_EQ(t.format(), TableFormat{});
        EXPECT_EQ(t.row(1), (RecordTable::Row{"2", "10", "1024"}));
        EXPECT_EQ(t.row(2), (RecordTable::Row{"3", "2", "9"}));
    }
}

TEST_F(RecordFileTest, RowCountKeyIsFoundInAnySpelling) {
    for (const char* spelling : {"RowCount", "rowcount", "ROWCOUNT", "rOwCoUnT"}) {
        std::vector<std::string> lines = kExampleLines;
        lines[3] = std::string(spelling) + "=3";
        std::string path = FileOf("spelled.ini", lines);
        for (RecorderKind kind : {P, R}) {
            RecordTable t(kind);
            OpenRecordFile(t, path);
            EXPECT_EQ(t.rowCount(), 2) << spelling;
            RecordTable a = TwoRows(kind);
            AppendRecordFile(a, path, false, false);
            EXPECT_EQ(a.rowCount(), 5) << spelling;
        }
    }
}

TEST_F(RecordFileTest, AppendAddsABlankRowThenTheFileRows) {
    std::string path = FileOf("example.cfini", kExampleLines);
    struct Case {
        bool format, texts;
    };
    for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::to_string(c.format) + std::to_string(c.texts));
        RecordTable t = TwoRows(R);
        t.setColWidths({40, 100, 100, 200});
        t.setTableHeight(300);
        AppendRecordFile(t, path, c.format, c.texts);
        ASSERT_EQ(t.rowCount(), 5);
        EXPECT_EQ(t.row(1), (RecordTable::Row{"a", "b", "c"}));
        EXPECT_EQ(t.row(2), (RecordTable::Row{"d", "e", "f"}));
        EXPECT_EQ(t.row(3), (RecordTable::Row{"", "", ""}));
        EXPECT_EQ(t.row(4), (RecordTable::Row{"2", "10", "1024"}));
        EXPECT_EQ(t.row(5), (RecordTable::Row{"3", "2", "9"}));
        EXPECT_EQ(t.colWidth(0), c.format ? 30 : 40);
        EXPECT_EQ(t.tableHeight(), c.format ? 214 : 300);
        EXPECT_EQ(t.title(), c.texts ? "乘方记录器" : "开方记录器");
        EXPECT_EQ(t.introLine(), c.texts ? "简介：二的乘方" : "简介：开方记录器 ");
    }
}

TEST_F(RecordFileTest, AppendWithoutRowCountAddsNineRows) {
    std::vector<std::string> lines = {"[main]"};
    for (int s = 1; s <= 10; ++s) {
        std::string n = std::to_string(s);
        lines.push_back(std::string("[").append(n).append("]"));
        lines.push_back(std::string("1=r").append(n));
    }
    std::string path = FileOf("uncounted.ini", lines);
    RecordTable t(P);
    t.SetDataRowCount(1);
    AppendRecordFile(t, path, true, true);
    ASSERT_EQ(t.rowCount(), 10);
    EXPECT_EQ(t.cell(1, 2), "");
    EXPECT_EQ(t.cell(1, 3), "r1");
    EXPECT_EQ(t.cell(1, 10), "r8");
    EXPECT_EQ(t.cell(2, 10), "");
    // Missing texts and format fall back to the recorder's own name and the table's format.
    EXPECT_EQ(t.title(), "乘方记录器");
    EXPECT_EQ(t.introLine(), "简介：乘方记录器");
    EXPECT_EQ(t.format(), TableFormat{});
}

TEST_F(RecordFileTest, SavingOverALongerTableLeavesItsOldSections) {
    std::string path = Path("shrink.cfini");
    RecordTable ten(P);
    ten.SetDataRowCount(10);
    for (Whole r = 1; r <= 10; ++r)
        ten.setCell(1, r, "old" + std::to_string(r));
    SaveRecordFile(ten, path);
    SaveRecordFile(TwoRows(P), path);

    KeyValueStore store = KeyValueStore::Load(path);
    EXPECT_EQ(store.ReadInteger("main", "RowCount", 0), 3);
    EXPECT_EQ(*store.ReadString("3", "1"), "");
    for (int s = 4; s <= 11; ++s)
        EXPECT_TRUE(store.HasSection(std::to_string(s))) << s;
    EXPECT_EQ(*store.ReadString("4", "1"), "old4");
    // Every section is written once: the old sections stay where they stood.
    std::string bytes = ReadWholeFile(path);
    EXPECT_EQ(bytes.find("[1]"), bytes.rfind("[1]"));
    EXPECT_LT(bytes.find("[3]"), bytes.find("[4]"));

    RecordTable back(R);
    OpenRecordFile(back, path);
    EXPECT_EQ(back.rowCount(), 2);
    EXPECT_EQ(back.row(2), (RecordTable::Row{"d", "e", "f"}));
}

TEST_F(RecordFileTest, MissingFileAndMissingKeysGiveDefaults) {
    RecordTable t = TwoRows(R);
    t.setTitle("mine");
    t.setRowHeight(33);
    OpenRecordFile(t, Path("does-not-exist.kfini"));
    EXPECT_EQ(t.title(), "开方记录器");
    EXPECT_EQ(t.introLine(), "简介：开方记录器");
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.rowHeight(), 33);
    EXPECT_EQ(t.row(1), (RecordTable::Row{"", "", ""}));

    // Keys present but unreadable as integers keep the current values.
    std::string path = FileOf("partial.ini", {"[main]", "Title= \"  带引号 \" ", "Height=0x12C",
                                              "Width=wide", "RowCount=3", "[2]", "3=only"});
    RecordTable p = TwoRows(P);
    p.setTableWidth(500);
    OpenRecordFile(p, path);
    EXPECT_EQ(p.title(), "  带引号 ");
    EXPECT_EQ(p.introLine(), "简介：乘方记录器");
    EXPECT_EQ(p.tableHeight(), 300);
    EXPECT_EQ(p.tableWidth(), 500);
    EXPECT_EQ(p.row(1), (RecordTable::Row{"", "", ""}));
    EXPECT_EQ(p.row(2), (RecordTable::Row{"", "", "only"}));
}

TEST_F(RecordFileTest, TextsSurviveARoundTrip) {
    struct Case {
        std::string title, intro;
    };
    const Case cases[] = {
        {"乘方：二与三", "二的乘方，€ 与 😀 与 ß"},
        {"t", "第一行\r\n第二行"},
        {"t", "ends with a break\r\n"},
        {"t", "  blanks around\nand a lone LF  "},
        {"t", "a back\\slash \\n and \"quotes\"\r\nnext"},
        {"t", "\r\n"},
        {"t", std::string(70000, 'x') + "\n" + std::string(70000, 'y')},  // longer than any bound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intro);
        RecordTable t(P);
        t.setTitle(c.title);
        t.setIntroLine("简介：" + c.intro);
        t.setCell(1, 1, "多行\r\n单元");
        t.setCell(3, 9, "€");
        std::string path = Path("texts.cfini");
        SaveRecordFile(t, path);
        // Every CR of the file starts a CR LF line end and every LF ends one.
        std::string bytes = ReadWholeFile(path);
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\r') {
                EXPECT_EQ(bytes[i + 1], '\n') << i;
            }
            if (bytes[i] == '\n') {
                EXPECT_EQ(bytes[i - 1], '\r') << i;
            }
        }
        RecordTable back(R);
        OpenRecordFile(back, path);
        EXPECT_EQ(back.title(), c.title);
        EXPECT_EQ(back.introLine(), "简介：" + c.intro);
        EXPECT_EQ(back.cell(1, 1), "多行\r\n单元");
        EXPECT_EQ(back.cell(3, 9), "€");
    }
}

// The ten "main" entries a one-row power table titled "t" with the
// introduction "i" and the initial format writes.
const std::string kNewMain =
    "Title=t\r\nIntro=i\r\nRowCount=2\r\nHeight=214\r\nWidth=478\r\nDefaultRowHeight=20\r\n"
    "colwidth0=30\r\ncolwidth1=120\r\ncolwidth2=120\r\ncolwidth3=180\r\n";
const std::string kNewRows = "[1]\r\n1=a\r\n2=b\r\n3=c\r\n";
const std::string kEmptyRow2 = "[2]\r\n1=\r\n2=\r\n3=\r\n";

TEST_F(RecordFileTest, SavingOverAFileChangesOnlyTheEntriesWritten) {
    struct Case {
        const char* what;
        std::string before, after;
    };
    const Case cases[] = {
        {"a file this program wrote, longer",
         "[main]\r\nTitle=old\r\nIntro=old\r\nRowCount=3\r\nHeight=1\r\nWidth=2\r\n"
         "DefaultRowHeight=3\r\ncolwidth0=4\r\ncolwidth1=5\r\ncolwidth2=6\r\ncolwidth3=7\r\n"
         "[1]\r\n1=x\r\n2=y\r\n3=z\r\n[2]\r\n1=p\r\n2=q\r\n3=r\r\n[3]\r\n1=\r\n2=\r\n3=\r\n",
         "[main]\r\n" + kNewMain + kNewRows + kEmptyRow2 + "[3]\r\n1=\r\n2=\r\n3=\r\n"},
        {"keys in another order, case and blanks",
         "[MAIN]\r\nrowcount = 7\r\n title=old\r\n[1]\r\n3=z\r\n 1 =x\r\n",
         "[MAIN]\r\nrowcount=2\r\ntitle=t\r\nIntro=i\r\nHeight=214\r\nWidth=478\r\n"
         "DefaultRowHeight=20\r\ncolwidth0=30\r\ncolwidth1=120\r\ncolwidth2=120\r\n"
         "colwidth3=180\r\n[1]\r\n3=c\r\n1=a\r\n2=b\r\n" +
             kEmptyRow2},
        {"lines after the entries, a duplicate key, closing blank lines, any line end",
         "; note\n[1]\r1=x\r\n2=y\r\n3=z\r\n3=dup\r\n4=w\r\n\r\n  \r\n[main]\nTitle=old\r",
         "; note\r\n[1]\r\n1=a\r\n2=b\r\n3=c\r\n3=dup\r\n4=w\r\n\r\n  \r\n[main]\r\n" + kNewMain +
             kEmptyRow2},
        {"a second section of a name, and 01 is not 1",
         "[1]\r\n1=x\r\n[1]\r\n1=second\r\n[01]\r\n1=zero\r\n",
         "[1]\r\n1=a\r\n2=b\r\n3=c\r\n[1]\r\n1=second\r\n[01]\r\n1=zero\r\n[main]\r\n" + kNewMain +
             kEmptyRow2},
        {"entries missing before blank lines", "[1]\r\n1=x\r\n\r\n\r\n[2]\r\nnote\r\n",
         "[1]\r\n1=a\r\n2=b\r\n3=c\r\n\r\n\r\n[2]\r\nnote\r\n1=\r\n2=\r\n3=\r\n[main]\r\n" +
             kNewMain},
        {"a value holding what looks like a section", "[1]\r\n1=[2]\r\n2=[main]\r\n",
         "[1]\r\n1=a\r\n2=b\r\n3=c\r\n[main]\r\n" + kNewMain + kEmptyRow2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = Path("over.cfini");
        Put(path, c.before);
        RecordTable t(P);
        t.setTitle("t");
        t.setIntroLine("简介：i");
        t.SetDataRowCount(1);
        t.setRow(1, {"a", "b", "c"});
        SaveRecordFile(t, path);
        EXPECT_EQ(ReadWholeFile(path), c.after);
        // The store's own writes follow the same rules.
        testing::KeyValueWriter store(c.before);
        const char* mainKeys[] = {
            "Title",     "Intro",     "RowCount",  "Height",   "Width", "DefaultRowHeight",
            "colwidth0", "colwidth1", "colwidth2", "colwidth3"};
        const char* mainValues[] = {"t", "i", "2", "214", "478", "20", "30", "120", "120", "180"};
        for (size_t k = 0; k < 10; ++k)
            store.WriteString("main", mainKeys[k], mainValues[k]);
        const char* cells[2][3] = {{"a", "b", "c"}, {"", "", ""}};
        for (int r = 0; r < 2; ++r) {
            for (int k = 0; k < 3; ++k)
                store.WriteString(std::to_string(r + 1), std::to_string(k + 1), cells[r][k]);
        }
        EXPECT_EQ(store.ToBytes(), c.after);
    }
}

// The store's own writes of a whole table over old bytes: the plain merge,
// one entry at a time.
std::string StoreMerge(const RecordTable& t, std::string_view old) {
    testing::KeyValueWriter store{std::string(old)};
    const std::pair<const char*, std::string> main[] = {
        {"Title", t.title()},
        {"Intro", t.introduction()},
        {"RowCount", std::to_string(t.rowCount() + 1)},
        {"Height", std::to_string(t.tableHeight())},
        {"Width", std::to_string(t.tableWidth())},
        {"DefaultRowHeight", std::to_string(t.rowHeight())},
        {"colwidth0", std::to_string(t.colWidth(0))},
        {"colwidth1", std::to_string(t.colWidth(1))},
        {"colwidth2", std::to_string(t.colWidth(2))},
        {"colwidth3", std::to_string(t.colWidth(3))}};
    for (const auto& [key, value] : main)
        store.WriteString("main", key, value);
    for (Whole r = 1; r <= t.rowCount() + 1; ++r) {
        for (int c = 1; c <= 3; ++c)
            store.WriteString(std::to_string(r), std::to_string(c),
                              r <= t.rowCount() ? t.cell(c, r) : "");
    }
    return store.ToBytes();
}

// A long table saved over its own file with changes here and there: rows
// that read as written are taken in runs, whose section numbers cross into
// more digits; the rest are merged line by line, as the store merges them.
TEST_F(RecordFileTest, SavingOverALongFileWithChangesMergesAsTheStoreDoes) {
    RecordTable t(P);
    t.setTitle("长表");
    t.SetDataRowCount(12000);
    for (Whole r = 1; r <= t.rowCount(); ++r)
        t.setRow(r, {std::to_string(r % 7), std::to_string(r), r % 5 ? "x" : ""});
    const std::string saved = SavedRecordBytes(t, "");
    ASSERT_EQ(saved, StoreMerge(t, ""));

    auto at = [&](const std::string& text, const std::string& header) {
        const size_t p = text.find(header);
        EXPECT_NE(p, std::string::npos) << header;
        return p;
    };
    std::string old = saved;
    old.insert(at(old, "[10]\r\n"), "; a note between sections\r\n");
    old.replace(at(old, "[99]\r\n1=1\r\n2=99"), 18, "[99]\r\n1=1\r\n2=98");
    old.insert(at(old, "[1000]\r\n"), "[1000]\r\n1=an older copy\r\n");
    old.erase(at(old, "[5000]\r\n"), at(old, "[5001]\r\n") - at(old, "[5000]\r\n"));
    old.insert(at(old, "[9999]\r\n") + 8, "extra=kept\r\n");
    RecordTable changed = t;
    changed.setRow(500, {"5", "new", std::string(300, 'y')});  // too long for a quick look
    changed.setRow(7000, {"7", "changed", ""});
    changed.setRow(11999, {"中文", "b", "c"});
    for (const RecordTable* table : {&t, &changed}) {
        SCOPED_TRACE(table == &t ? "the same table" : "a changed table");
        const std::string merged = SavedRecordBytes(*table, old);
        EXPECT_EQ(merged, StoreMerge(*table, old));
        // Saved again, nothing changes.
        EXPECT_EQ(SavedRecordBytes(*table, merged), merged);
    }
    // A zero byte ends the old text in the middle of a row: the rows after
    // it, which read as written, are gone with it and written anew.
    std::string cut = old;
    cut.insert(at(cut, "[8000]\r\n") + 10, 1, '\0');
    for (const RecordTable* table : {&t, &changed}) {
        SCOPED_TRACE(table == &t ? "the same table, cut" : "a changed table, cut");
        EXPECT_EQ(SavedRecordBytes(*table, cut), StoreMerge(*table, cut));
    }
}

TEST_F(RecordFileTest, CellsOfAnyContentSurviveARoundTrip) {
    // Blanks around a value and quotation marks around it are lost by
    // reading, as the format has it; everything else comes back.
    const std::vector<std::string> texts = {
        "[2]",
        "a=b=c",
        "=",
        "中文",
        "€",
        "😀 and ß",
        "x\ty",
        "\"half",
        "line\nbreak",
        "lone\rcarriage",
        "back\\slash\\n",
        "zero\0byte",
        "\\",
        "'q' and \"q\"",
        "\x01\x1F control",
        "1.84467440737096E19",
    };
    RecordTable t(R);
    t.SetDataRowCount(static_cast<Whole>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        Whole r = static_cast<Whole>(i + 1);
        t.setRow(r, {texts[i], "plain", texts[texts.size() - 1 - i]});
    }
    // "zero\0byte" above is cut by the literal; put the zero in for real.
    t.setCell(2, 3, std::string("in\0side", 7));
    t.setTitle(std::string("title\0zero", 10));
    std::string path = Path("cells.kfini");
    for (int round = 0; round < 2; ++round) {  // a new file, then over it
        SCOPED_TRACE(round);
        SaveRecordFile(t, path);
        RecordTable back(P);
        OpenRecordFile(back, path);
        ASSERT_EQ(back.rowCount(), t.rowCount());
        EXPECT_EQ(back.title(), t.title());
        for (Whole r = 1; r <= t.rowCount(); ++r)
            EXPECT_EQ(back.row(r), t.row(r)) << r;
    }
}

TEST_F(RecordFileTest, NonAsciiCellsReadAsEachWouldAlone) {
    // GBK values, valid and not, read together: each must read as its own
    // bytes read alone, whatever stands before or after it.
    const std::vector<std::string> raw = {
        "\xD6\xD0\xCE\xC4",  // 中文
        "\x80",              // the euro sign
        "\x81",              // a lead byte at the end
        "\x81\x30\x81\x30",  // a four-byte form
        "\x81\x30",          // half of one
        "\xFF\xFE\xFD",      // no characters
        "a\xD6",             // cut in the middle of a character
        "\xAA\xA1",          // a user-defined code
        "\xD6\xD0 \xD6",     // a character, a blank, half a character
    };
    std::vector<std::string> lines = {"[main]", "RowCount=" + std::to_string(raw.size() + 1)};
    for (size_t i = 0; i < raw.size(); ++i) {
        lines.push_back("[" + std::to_string(i + 1) + "]");
        lines.push_back("1=" + raw[i]);
        lines.push_back("2=" + raw[raw.size() - 1 - i]);
        lines.push_back("3=ascii");
    }
    std::string path = Path("gbk.ini");
    Put(path, CrLf(lines));
    RecordTable t(P);
    OpenRecordFile(t, path);
    ASSERT_EQ(t.rowCount(), static_cast<Whole>(raw.size()));
    for (size_t i = 0; i < raw.size(); ++i) {
        Whole r = static_cast<Whole>(i + 1);
        EXPECT_EQ(t.cell(1, r), GbkToUtf8(raw[i])) << i;
        EXPECT_EQ(t.cell(2, r), GbkToUtf8(raw[raw.size() - 1 - i])) << i;
        EXPECT_EQ(t.cell(3, r), "ascii");
    }
}

TEST(RecordValue, OnlyTextsThatWouldNotComeBackAreEncoded) {
    EXPECT_EQ(EncodeRecordValue("plain text with \\n"), "plain text with \\n");
    EXPECT_EQ(EncodeRecordValue("a\r\nb\\"), "\"a\\r\\nb\\\\\"");
    EXPECT_EQ(DecodeRecordValue("\"a\\r\\nb\\\\\""), "a\r\nb\\");
    // In a file with the marker a text that reads as a one-line form is
    // written in one too, blanks around it and all.
    EXPECT_EQ(EncodeRecordValue("\"C:\\new\""), "\"\"C:\\\\new\"\"");
    EXPECT_EQ(EncodeRecordValue(" \"q\" "), "\" \"q\" \"");
    EXPECT_EQ(DecodeRecordValue("\"\"C:\\\\new\"\""), "\"C:\\new\"");
    // A backslash that starts no escape: no one-line form.
    EXPECT_EQ(EncodeRecordValue("\"bad \\q\""), "\"bad \\q\"");
    EXPECT_EQ(DecodeRecordValue("\"bad \\q \\n\""), "\"bad \\q \\n\"");
    // A zero character would end the file's text: it is written as an escape.
    EXPECT_EQ(EncodeRecordValue(std::string("a\0b", 3)), "\"a\\0b\"");
    EXPECT_EQ(DecodeRecordValue("\"a\\0b\""), std::string("a\0b", 3));
}

TEST_F(RecordFileTest, OnlyAFileWithTheMarkerHoldsOneLineForms) {
    // Another program's file: quoted values read without their quotes and
    // otherwise as they stand.
    const std::string other =
        FileOf("other.ini", {"[main]", "Title=\"C:\\new\\readme\"", "Intro=\"a\\r\\nb\"",
                             "RowCount=2", "[1]", "1=\"\\\\server\\n\"", "2='x\\0'"});
    RecordTable t(P);
    OpenRecordFile(t, other);
    EXPECT_EQ(t.title(), "C:\\new\\readme");
    EXPECT_EQ(t.introLine(), "简介：a\\r\\nb");
    EXPECT_EQ(t.row(1), (RecordTable::Row{"\\\\server\\n", "x\\0", ""}));

    // Ours: the marker is written when some text needs a one-line form,
    // whether the title, the introduction or any cell, and then every text
    // that would read as one is written in one.
    const std::vector<std::string> tricky = {"\"C:\\new\"", "\"\"", " \"\\\\\" ", "\"\\r\\n\""};
    for (int where = 0; where < 3; ++where) {
        SCOPED_TRACE(where);
        RecordTable saved(R);
        saved.SetDataRowCount(static_cast<Whole>(tricky.size()) + 1);
        for (size_t i = 0; i < tricky.size(); ++i)
            saved.setRow(static_cast<Whole>(i + 1), {tricky[i], "x", tricky[i]});
        saved.setTitle(where == 0 ? "two\nlines" : "\"C:\\\\temp\"");
        saved.setIntroLine(where == 1 ? "简介：two\r\nlines" : "简介：one line");
        if (where == 2)
            saved.setCell(2, static_cast<Whole>(tricky.size()) + 1, "two\rlines");
        const std::string path = Path("ours.kfini");
        fs::remove(path);
        SaveRecordFile(saved, path);
        EXPECT_NE(ReadWholeFile(path).find("\r\ncolwidth3=180\r\nRadexoEscapes=1\r\n["),
                  std::string::npos);
        RecordTable back(P);
        OpenRecordFile(back, path);
        EXPECT_EQ(back.title(), saved.title());
        EXPECT_EQ(back.introLine(), saved.introLine());
        for (Whole r = 1; r <= saved.rowCount(); ++r)
            EXPECT_EQ(back.row(r), saved.row(r)) << r;

        // Saved over again without any text that needs it, the file keeps
        // the marker, and what was written for it.
        RecordTable plain(R);
        plain.SetDataRowCount(1);
        plain.setTitle("\"C:\\\\temp\"");
        plain.setRow(1, {"\"\\\\\"", "", ""});
        SaveRecordFile(plain, path);
        EXPECT_NE(ReadWholeFile(path).find("RadexoEscapes=1"), std::string::npos);
        OpenRecordFile(back, path);
        EXPECT_EQ(back.title(), plain.title());
        EXPECT_EQ(back.row(1), plain.row(1));
    }
}

// Whether the marker is written is known before the first byte is: a line
// break in the last row of a table long enough to go to disk in several
// pieces still has every text before it written for the marker.
TEST_F(RecordFileTest, ALineBreakInTheLastRowOfALongTableMarksTheWholeFile) {
    RecordTable t(P);
    t.SetDataRowCount(20000);
    // Quoted cells come back with their quotation marks only from their
    // one-line form.
    for (Whole r = 1; r <= t.rowCount(); ++r)
        t.setRow(r, {"\"" + std::to_string(r) + "\"", "x", ""});
    const std::string path = Path("long.cfini");
    SaveRecordFile(t, path);
    const std::string unmarked = ReadWholeFile(path);
    ASSERT_EQ(unmarked.find("RadexoEscapes"), std::string::npos);
    ASSERT_GT(unmarked.size(), size_t{1} << 19);

    t.setCell(3, t.rowCount(), "two\nlines");
    SaveRecordFile(t, path);
    const std::string marked = ReadWholeFile(path);
    EXPECT_EQ(marked, SavedRecordBytes(t, unmarked));
    EXPECT_NE(marked.find("\r\ncolwidth3=180\r\nRadexoEscapes=1\r\n["), std::string::npos);
    RecordTable back(P);
    OpenRecordFile(back, path);
    ASSERT_EQ(back.rowCount(), t.rowCount());
    Whole differing = 0;
    for (Whole r = 1; r <= t.rowCount(); ++r)
        differing += back.row(r) != t.row(r);
    EXPECT_EQ(differing, 0);
}

TEST_F(RecordFileTest, BytesInMemoryOpenAppendAndSaveAsTheFileDoes) {
    // Old files: none, ours, another program's with quoted texts, and one
    // that already holds the marker.
    const std::vector<std::string> olds = {
        "", Utf8ToGbk(CrLf(kExampleLines)),
        Utf8ToGbk(CrLf({"; kept", "[main]", "Title=\"C:\\new\"", "RowCount=3", "[1]",
                        "1=\"\\\\server\\n\"", "[2]", "3=x", "[other]", "k=v"})),
        CrLf({"[main]", "RadexoEscapes=1", "Title=a\\nb", "RowCount=2", "[1]", "2=\\0"})};
    RecordTable tricky(R);
    tricky.SetDataRowCount(2);
    tricky.setTitle("two\nlines");
    tricky.setRow(2, {"\"q\"", "x", ""});
    for (size_t i = 0; i < olds.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string path = Path("file" + std::to_string(i) + ".kfini");
        for (const RecordTable& table : {ExampleTable(), tricky}) {
            Put(path, olds[i]);
            SaveRecordFile(table, path);
            EXPECT_EQ(SavedRecordBytes(table, olds[i]), ReadWholeFile(path));
        }
        Put(path, olds[i]);
        for (RecorderKind kind : {P, R}) {
            RecordTable fromFile(kind), fromBytes(kind);
            OpenRecordFile(fromFile, path);
            OpenRecordBytes(fromBytes, olds[i]);
            AppendRecordFile(fromFile, path, true, true);
            AppendRecordBytes(fromBytes, olds[i], true, true);
            EXPECT_EQ(fromBytes.title(), fromFile.title());
            EXPECT_EQ(fromBytes.introLine(), fromFile.introLine());
            EXPECT_EQ(fromBytes.format(), fromFile.format());
            ASSERT_EQ(fromBytes.rowCount(), fromFile.rowCount());
            for (Whole r = 1; r <= fromFile.rowCount(); ++r)
                EXPECT_EQ(fromBytes.row(r), fromFile.row(r)) << r;
        }
    }
}

TEST_F(RecordFileTest, HostileCountsAndSizesAreRefusedWithNothingChanged) {
    struct Case {
        std::vector<std::string> main;
    };
    const Case cases[] = {
        {{"RowCount=2147483647"}},
        {{"RowCount=1000002"}},
        {{"RowCount=0x7FFFFFFF"}},
        {{"DefaultRowHeight=16777216"}},
        {{"Height=-2147483648"}},
        {{"colwidth3=99999999"}},
        {{"RowCount=100000", "DefaultRowHeight=100000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main[0]);
        std::vector<std::string> lines = {"[main]", "Title=hostile"};
        lines.insert(lines.end(), c.main.begin(), c.main.end());
        lines.insert(lines.end(), {"[1]", "1=x"});
        std::string path = FileOf("hostile.ini", lines);
        RecordTable t = TwoRows(P);
        EXPECT_THROW(OpenRecordFile(t, path), TableLimitError);
        EXPECT_THROW(AppendRecordFile(t, path, true, true), TableLimitError);
        EXPECT_EQ(t.title(), "乘方记录器");
        EXPECT_EQ(t.rowCount(), 2);
        EXPECT_EQ(t.row(1), (RecordTable::Row{"a", "b", "c"}));
        EXPECT_EQ(t.format(), TableFormat{});
    }
    // Appending stays within the limit as a whole, old rows included.
    std::string path = FileOf("many.ini", {"[main]", "RowCount=999999"});
    RecordTable t = TwoRows(R);
    EXPECT_THROW(AppendRecordFile(t, path, false, false), TableLimitError);
    EXPECT_EQ(t.rowCount(), 2);
}

TEST_F(RecordFileTest, CountsLeavingNoRowKeepOneBlankRowAndNegativeSizesAreKept) {
    for (const char* count : {"1", "0", "-5", "-2147483648"}) {
        SCOPED_TRACE(count);
        std::string path = FileOf("empty.ini", {"[main]", std::string("RowCount=") + count,
                                                "Height=-10", "colwidth0=-1", "[1]", "1=not read"});
        RecordTable t = TwoRows(R);
        OpenRecordFile(t, path);
        EXPECT_EQ(t.rowCount(), 1);
        EXPECT_EQ(t.row(1), (RecordTable::Row{"", "", ""}));
        EXPECT_EQ(t.tableHeight(), -10);
        EXPECT_EQ(t.colWidth(0), -1);

        RecordTable a = TwoRows(P);
        AppendRecordFile(a, path, false, false);
        EXPECT_EQ(a.rowCount(), 3);
        EXPECT_EQ(a.row(3), (RecordTable::Row{"", "", ""}));
    }
}

TEST_F(RecordFileTest, GarbageOpensAsAFileWithoutKeys) {
    std::mt19937 random(12345);
    std::string noise(1 << 16, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    const std::string inputs[] = {
        noise,
        std::string(8 << 20, 'x'),                                   // one huge line
        "[main]\r\nTitle=" + std::string(1 << 20, '\xFF') + "\r\n",  // invalid GBK
        "[main\r\n=\r\n[]\r\n[1]\r\n1\r\n==\r\n",
    };
    for (const std::string& bytes : inputs) {
        std::string path = Path("garbage.cfini");
        Put(path, bytes);
        RecordTable t = TwoRows(P);
        OpenRecordFile(t, path);
        EXPECT_LE(t.rowCount(), 2);
        EXPECT_LE(t.title().size(), 3 * KeyValueStore::kMaxValueBytes);
        RecordTable a = TwoRows(R);
        AppendRecordFile(a, path, true, true);
        EXPECT_GE(a.rowCount(), 3);
    }
}

TEST_F(RecordFileTest, FailedSaveNamesTheFileAndKeepsTheOldOne) {
    std::string bad = Path("missing-dir/x.cfini");
    try {
        SaveRecordFile(ExampleTable(), bad);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + bad);
    }
    // A file too large to be a record file is neither read nor replaced.
    std::string huge = Path("huge.cfini");
    Put(huge, "[main]\r\n");
    fs::resize_file(huge, KeyValueStore::kMaxFileBytes + 1);
    EXPECT_THROW(SaveRecordFile(ExampleTable(), huge), FileError);
    EXPECT_EQ(fs::file_size(huge), KeyValueStore::kMaxFileBytes + 1);
    RecordTable t = TwoRows(P);
    EXPECT_THROW(OpenRecordFile(t, huge), FileError);
    EXPECT_EQ(t.rowCount(), 2);
}

// What a refused save reports, or "" when it succeeded.
std::string SaveError(const RecordTable& table, const std::string& path,
                      std::uintmax_t maxBytes = KeyValueStore::kMaxFileBytes) {
    try {
        SaveRecordFile(table, path, maxBytes);
    } catch (const FileError& e) {
        return e.what();
    }
    return "";
}

// A folder that cannot be synced after the new file took the old one's place
// fails the save, so that it is not taken for a saved file; the new content
// is there all the same.
TEST_F(RecordFileTest, AFolderThatCannotBeSyncedFailsTheSave) {
    const std::string path = FileOf("r.cfini", kExampleLines);
    const testing::FailingFolderSyncs failing;
    EXPECT_EQ(SaveError(TwoRows(P), path),
              "The new content of file \"" + path +
                  "\" was written and is in place, but may not have reached the disk yet. "
                  "Input/output error");
    EXPECT_EQ(ReadWholeFile(path), SavedRecordBytes(TwoRows(P), Utf8ToGbk(CrLf(kExampleLines))));
    EXPECT_EQ(Entries(), std::vector<std::string>{"r.cfini"});
}

TEST_F(RecordFileTest, SavingOverAFileThatCannotBeReadChangesNothing) {
    // Its other lines would be lost if it were taken as empty.
    const std::string old = CrLf({"[main]", "Title=old", "[other]", "kept=1"});
    ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
    Put(Path("write-only.cfini"), old);
    ASSERT_EQ(chmod(Path("write-only.cfini").c_str(), 0222), 0);
    ASSERT_EQ(mkfifo(Path("pipe.cfini").c_str(), 0666), 0);
    ASSERT_EQ(symlink("loop.cfini", Path("loop.cfini").c_str()), 0);
    {
        testing::OtherUser user;
        if (user.bound()) {
            EXPECT_EQ(SaveError(ExampleTable(), Path("write-only.cfini")),
                      "Unable to write to " + Path("write-only.cfini"));
        }
        for (const char* name : {"pipe.cfini", "loop.cfini"}) {
            EXPECT_EQ(SaveError(ExampleTable(), Path(name)), "Unable to write to " + Path(name));
        }
    }
    ASSERT_EQ(chmod(Path("write-only.cfini").c_str(), 0644), 0);
    EXPECT_EQ(Content(Path("write-only.cfini")), old);
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"loop.cfini", "pipe.cfini", "write-only.cfini"}));

    // A dangling link is no unreadable file: the file it names is created.
    ASSERT_EQ(symlink("named.cfini", Path("dangling.cfini").c_str()), 0);
    SaveRecordFile(ExampleTable(), Path("dangling.cfini"));
    EXPECT_EQ(Content(Path("named.cfini")), Utf8ToGbk(CrLf(kExampleLines)));
}

TEST_F(RecordFileTest, ASaveThatOpenCouldNotReadIsRefused) {
    // Kept lines ended by a lone LF grow by their CR: an old file just within
    // the limit comes out beyond it.
    const std::string path = Path("lf.cfini");
    std::string old = "[main]\nTitle=old\n[notes]\n";
    for (int i = 0; i < 200; ++i)
        old += "line" + std::to_string(i) + "\n";
    Put(path, old);
    const std::uintmax_t limit = old.size() + 100;
    const std::string error = SaveError(ExampleTable(), path, limit);
    EXPECT_EQ(error.rfind("Unable to write to " + path + ": the record file would be ", 0), 0u)
        << error;
    EXPECT_NE(error.find("more than the " + std::to_string(limit) + " bytes"), std::string::npos)
        << error;
    EXPECT_EQ(Content(path), old);
    // Within the limit the same save goes through.
    EXPECT_EQ(SaveError(ExampleTable(), path, 2 * limit), "");
    EXPECT_LE(fs::file_size(path), 2 * limit);
}

}  // namespace
}  // namespace radexo
