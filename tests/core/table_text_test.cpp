#include "core/table_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "core/gbk_codec.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// Every allocation of this program counted, for the tests that a file far
// past the table's limit is refused without being held.
#include "tests/support/counting_heap.h"

namespace {
using radexo::test::allocationLimit;
using radexo::test::liveBytes;
using radexo::test::peakBytes;
}  // namespace

namespace radexo {
namespace {

using Rows = TextRows;

std::size_t QStringLength(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST(ParseDelimited, SpreadsheetBlocksAndCsvFiles) {
    struct Case {
        const char* what;
        std::string text;
        Rows rows;
    };
    const Case cases[] = {
        {"tabs, CR LF, final line end", "2\t10\r\n3\t2\r\n", {{"2", "10"}, {"3", "2"}}},
        {"one column", "8\n27\n64", {{"8"}, {"27"}, {"64"}}},
        {"commas", "1,2\n3,4\n", {{"1", "2"}, {"3", "4"}}},
        {"semicolons beat commas", "1,5;2;7\n3;4", {{"1,5", "2", "7"}, {"3", "4"}}},
        {"tabs beat commas", "1,5\t2", {{"1,5", "2"}}},
        {"the separator of the whole text, not of its first line",
         "2\n3,2,4,5\n\n6,2\n",
         {{"2"}, {"3", "2", "4", "5"}, {""}, {"6", "2"}}},
        {"the most frequent separator wins over a tab in a cell",
         "1,2,3\n4,5\t,6\n",
         {{"1", "2", "3"}, {"4", "5\t", "6"}}},
        {"an unclosed quote runs to the end", "1,\"2\n3,4", {{"1", "2\n3,4"}}},
        {"quotes hold separators, quotes and line ends",
         "\"a,b\",\"say \"\"hi\"\"\"\r\n\"two\nlines\",x",
         {{"a,b", "say \"hi\""}, {"two\nlines", "x"}}},
        {"lone CR line ends", "1,2\r3,4", {{"1", "2"}, {"3", "4"}}},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "9,1",
         {{"9", "1"}}},
        {"a quote inside a field is text, and the tab after it a separator",
         "3\"\t2\n4\t5",
         {{"3\"", "2"}, {"4", "5"}}},
        {"a quote inside a field hides no comma", "a\"b,c\"", {{"a\"b", "c\""}}},
        {"empty fields and ragged rows", "1,,3\n\n4", {{"1", "", "3"}, {""}, {"4"}}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDelimited(c.text), c.rows) << c.what;
}

TEST(WithAsciiForms, FullWidthDigitsSignsAndStops) {
    EXPECT_EQ(WithAsciiForms("－１２。５"), "-12.5");
    EXPECT_EQ(WithAsciiForms("３．０abc平方"), "3.0abc平方");
    EXPECT_EQ(WithAsciiForms("＋，"), "＋，");
}

using Read = TextOutcome (*)(RecordTable&, std::string);
const std::pair<const char*, Read> kReads[] = {
    {"import", [](RecordTable& t, std::string text) { return ImportCsv(t, std::move(text)); }},
    {"paste", [](RecordTable& t, std::string text) { return PasteText(t, 1, 1, std::move(text)); }},
};

RecordTable PowerTable(Whole rows) {
    RecordTable table(RecorderKind::Power);
    table.SetDataRowCount(rows);
    return table;
}

TEST(PasteRows, FillsTheInputColumnsThroughTheEditRuleAndAddsRows) {
    RecordTable table = PowerTable(2);
    table.setCell(3, 1, "old");
    const DialogOutcome outcome =
        PasteRows(table, 1, 1, ParseDelimited("2\t10\t999\n３\t２\n-2\t3\n"));
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.row(1), (RecordTable::Row{"2", "10", "1024"}));  // never the result column
    EXPECT_EQ(table.row(2), (RecordTable::Row{"3", "2", "9"}));
    EXPECT_EQ(table.row(3), (RecordTable::Row{"-2", "3", "-8"}));
    TableChange expected;
    expected.inserted = {3, 3};
    expected.cells = {1, 3};
    EXPECT_EQ(outcome.change, expected);

    // From the second column, a block of one column goes there alone.
    ASSERT_TRUE(PasteRows(table, 2, 2, ParseDelimited("3\n")).succeeded());
    EXPECT_EQ(table.row(2), (RecordTable::Row{"3", "3", "27"}));
}

TEST(PasteRows, OneErrorNamesTheFirstBadCellAndTheRestIsPasted) {
    RecordTable table = PowerTable(3);
    const DialogOutcome outcome = PasteRows(table, 1, 1, ParseDelimited("x\t2\n2\t3\ny\t1\n"));
    ASSERT_TRUE(outcome.error);
    // The rule fails when the row's second cell arrives and the first is
    // read: the error names the first, whose text is no number.
    EXPECT_EQ(*outcome.error,
              "第1行“底数”列的内容无法计算：'x' is not a valid floating point value");
    EXPECT_EQ(table.row(2), (RecordTable::Row{"2", "3", "8"}));
    EXPECT_EQ(table.cell(1, 3), "y");
    // Both texts numbers and the power failing: the cell that completed the row.
    const DialogOutcome overflow = PasteRows(table, 2, 1, ParseDelimited("10\t5000\n"));
    ASSERT_TRUE(overflow.error);
    EXPECT_EQ(*overflow.error, "第2行“指数”列的内容无法计算：Floating point overflow");
}

TEST(PasteRows, PastTheRowLimitNothingChanges) {
    RecordTable table = PowerTable(2);
    table.setRowHeight(RecordTable::kMaxPixels);  // 127 rows at most
    std::string block;
    for (int i = 0; i < 200; ++i)
        block += "1\t1\n";
    const DialogOutcome outcome = PasteRows(table, 1, 1, ParseDelimited(block));
    ASSERT_TRUE(outcome.warning);
    EXPECT_EQ(*outcome.warning, "表格行数200超出上限：行高为16777215像素时，表格最多只能有127行");
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.cell(1, 1), "");
}

TEST(TableAsCsv, HeaderRowsAndQuotedFieldsInUtf8WithAMark) {
    RecordTable table(RecorderKind::Root);
    table.SetDataRowCount(2);
    table.ApplyEdit(1, 1, "8");
    table.ApplyEdit(2, 1, "3");
    table.setCell(1, 2, "a,\"b\"");
    EXPECT_EQ(TableAsCsv(table),
              "\xEF\xBB\xBF"
              "编号,被开方数,根指数,开方根\r\n"
              "1,8,3,2\r\n"
              "2,\"a,\"\"b\"\"\",,\r\n");
}

TEST(ImportCsv, OurFilesComeBackAndOthersFillTheInputColumns) {
    RecordTable table(RecorderKind::Power);
    table.SetDataRowCount(3);
    table.ApplyEdit(1, 1, "2");
    table.ApplyEdit(2, 1, "10");
    table.ApplyEdit(1, 2, "-3");
    table.ApplyEdit(2, 2, "3");
    const std::string csv = TableAsCsv(table);

    RecordTable back(RecorderKind::Power);
    ASSERT_TRUE(ImportCsv(back, csv).succeeded());
    EXPECT_EQ(back.rowCount(), 3);
    for (Whole r = 1; r <= 3; ++r)
        EXPECT_EQ(back.row(r), table.row(r)) << r;

    // Another program's file, semicolons and no header of ours.
    RecordTable other(RecorderKind::Root);
    ASSERT_TRUE(ImportCsv(other, "16;2\n27;3;ignored\n").succeeded());
    EXPECT_EQ(other.rowCount(), 2);
    EXPECT_EQ(other.row(1), (RecordTable::Row{"16", "2", "4"}));
    EXPECT_EQ(other.row(2), (RecordTable::Row{"27", "3", "3"}));

    // An empty file leaves one blank row.
    ASSERT_TRUE(ImportCsv(other, "").succeeded());
    EXPECT_EQ(other.rowCount(), 1);
    EXPECT_EQ(other.row(1), (RecordTable::Row{"", "", ""}));
}

// Whatever a cell holds (text reaches the input columns unchecked through a
// record file or a paste), an exported table reads back with the same input
// columns, in the recorder it came from and in the other one.
TEST(ImportCsv, EveryExportReadsBackIntoEitherRecorder) {
    const std::vector<std::string> awkward = {"a\tb",         "\t",  "1;2;3", "x,y", "\"q\"",
                                              "two\r\nlines", " 5 ", "=1+1",  "",    "编号"};
    for (RecorderKind from : {RecorderKind::Power, RecorderKind::Root}) {
        RecordTable table(from);
        table.SetDataRowCount(static_cast<Whole>(awkward.size()) + 1);
        for (std::size_t i = 0; i < awkward.size(); ++i) {
            table.setCell(1, static_cast<Whole>(i) + 1, awkward[i]);
            table.setCell(2, static_cast<Whole>(i) + 1, "3");
        }
        table.ApplyEdit(1, table.rowCount(), "8");
        table.ApplyEdit(2, table.rowCount(), "3");
        const std::string csv = TableAsCsv(table);
        for (RecorderKind into : {RecorderKind::Power, RecorderKind::Root}) {
            SCOPED_TRACE(std::string(FactsOf(from).kindWord) + " → " +
                         std::string(FactsOf(into).kindWord));
            RecordTable back(into);
            ImportCsv(back, csv);  // the texts that are no numbers are named in an error
            ASSERT_EQ(back.rowCount(), table.rowCount());
            for (Whole r = 1; r <= table.rowCount(); ++r) {
                EXPECT_EQ(back.cell(1, r), table.cell(1, r)) << r;
                EXPECT_EQ(back.cell(2, r), table.cell(2, r)) << r;
            }
            EXPECT_EQ(back.cell(3, back.rowCount()), into == RecorderKind::Power ? "512" : "2");
        }
    }
}

// A file or a clipboard of millions of rows is refused with the count it
// has, holding no more than the rows a table may have: blank lines held as
// rows would take some 80 times the text's size.
TEST(ImportCsv, AFileFarPastTheLimitIsCountedNotHeld) {
    for (const auto& [what, read] : kReads) {
        for (const std::string& line : {std::string("\n"), std::string("1,2\r\n")}) {
            std::string text;
            text.reserve(5'000'000 * line.size());
            for (int i = 0; i < 5'000'000; ++i)
                text += line;
            RecordTable table = PowerTable(2);
            table.setRowHeight(RecordTable::kMaxPixels);  // 127 rows at most
            std::string copy = text;
            peakBytes = liveBytes.load();
            const std::size_t before = liveBytes;
            const DialogOutcome outcome = read(table, std::move(copy));
            ASSERT_TRUE(outcome.warning) << what;
            EXPECT_EQ(*outcome.warning,
                      "表格行数5000000超出上限：行高为16777215像素时，表格最多只能有127行")
                << what;
            EXPECT_EQ(table.rowCount(), 2) << what;
            EXPECT_LT(peakBytes - before, std::size_t{1} << 20) << what;
        }
    }
    // A paste from a later row counts the rows above it.
    RecordTable table = PowerTable(100);
    table.setRowHeight(RecordTable::kMaxPixels);
    std::string block;
    for (int i = 0; i < 29; ++i)
        block += "2\t3\n";
    const DialogOutcome over = PasteText(table, 100, 1, block);
    ASSERT_TRUE(over.warning);
    EXPECT_EQ(*over.warning, "表格行数128超出上限：行高为16777215像素时，表格最多只能有127行");
    EXPECT_EQ(table.rowCount(), 100);
    block.resize(block.size() - 4);
    ASSERT_TRUE(PasteText(table, 100, 1, block).succeeded());
    EXPECT_EQ(table.rowCount(), 127);
    EXPECT_EQ(table.row(127), (RecordTable::Row{"2", "3", "8"}));
}

TEST(ImportCsv, OurHeaderIsNoRowOfTheCount) {
    RecordTable table = PowerTable(2);
    table.setRowHeight(RecordTable::kMaxPixels);
    const std::string exported = TableAsCsv(table);
    std::string csv = exported.substr(0, exported.find("\r\n") + 2);
    for (int i = 0; i < 127; ++i)
        csv += "1,2,3,8\r\n";
    ASSERT_TRUE(ImportCsv(table, csv).succeeded());
    EXPECT_EQ(table.rowCount(), 127);
    EXPECT_EQ(table.row(127), (RecordTable::Row{"2", "3", "8"}));
    ASSERT_TRUE(ImportCsv(table, csv + "1,2,3,8\r\n").warning);
}

// Rows with more fields than the input columns take the first two, or the
// two after their number when every row starts with it as the export and a
// copy of the grid write them; one note counts the rows that had more.
TEST(ImportCsv, WideRowsTakeTheirInputFieldsAndOneNoteCountsThem) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<RecordTable::Row> rows;
        std::optional<std::string> note;
    };
    const std::string twoMore =
        "有1行的字段多于表格能取的列：每行只取了前两个字段，其余的字段已略去。";
    const Case cases[] = {
        {"rows of 1, 4, 0 and 2 fields",
         "2\n3,2,4,5\n\n6,2\n",
         {{"2", "", ""}, {"3", "2", "9"}, {"", "", ""}, {"6", "2", "36"}},
         twoMore},
        {"numbered rows of another program",
         "1;2;10;x\n2;3;2;y\n",
         {{"2", "10", "1024"}, {"3", "2", "9"}},
         std::nullopt},
        {"numbers that do not count from 1 are data",
         "5,2,3,4\n6,2,2,4\n",
         {{"5", "2", "25"}, {"6", "2", "36"}},
         "有2行的字段多于表格能取的列：每行只取了前两个字段，其余的字段已略去。"},
        {"a numbered row with more than its result",
         "1\t2\t3\t8\textra\n2\t1\t1\t1\n",
         {{"2", "3", "8"}, {"1", "1", "1"}},
         "有1行的字段多于表格能取的列：每行只取了编号后的两个字段，其余的字段已略去。"},
    };
    for (const Case& c : cases) {
        RecordTable table = PowerTable(2);
        const TextOutcome outcome = ImportCsv(table, c.text);
        ASSERT_TRUE(outcome.succeeded()) << c.what;
        ASSERT_EQ(table.rowCount(), static_cast<Whole>(c.rows.size())) << c.what;
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(table.row(static_cast<Whole>(i) + 1), c.rows[i]) << c.what << " " << i;
        EXPECT_EQ(outcome.note, c.note) << c.what;
    }
    // A paste from the second column takes one field a row: a copy of the
    // grid with its numbers gives the first input after the number.
    RecordTable table = PowerTable(3);
    table.setCell(1, 2, "2");
    table.setCell(1, 3, "3");
    TextOutcome outcome = PasteText(table, 2, 2, "7\t2\t10\t1024\n8\t3\t3\t27\n");
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(table.row(2), (RecordTable::Row{"2", "2", "4"}));
    EXPECT_EQ(table.row(3), (RecordTable::Row{"3", "3", "27"}));
    EXPECT_EQ(*outcome.note,
              "有2行的字段多于表格能取的列：每行只取了编号后的一个字段，其余的字段已略去。");
}

// A row's input cells are written before the rule computes it: text that a
// row held before the paste names no error once the paste replaced it, and
// the error names a cell still unreadable afterwards.
TEST(PasteText, ARowIsComputedOnceBothOfItsCellsAreWritten) {
    RecordTable table(RecorderKind::Root);
    table.SetDataRowCount(20);
    table.setCell(1, 11, "被开方数");
    table.setCell(2, 11, "根指数");
    table.setCell(3, 11, "开方根");
    std::string block;
    for (int i = 1; i <= 500; ++i)
        block += std::to_string(i) + "\t2\n";
    const TextOutcome outcome = PasteText(table, 1, 1, block);
    EXPECT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(table.rowCount(), 500);
    EXPECT_EQ(table.row(11), (RecordTable::Row{"11", "2", "3.3166247903554"}));
    EXPECT_EQ(table.row(500), (RecordTable::Row{"500", "2", "22.3606797749979"}));

    // One column pasted beside text that stays: the error names that text.
    table.setCell(2, 3, "根指数");
    const TextOutcome named = PasteText(table, 2, 1, "8\n27\n");
    ASSERT_TRUE(named.error);
    EXPECT_EQ(*named.error,
              "第3行“根指数”列的内容无法计算：'根指数' is not a valid floating point value");
    EXPECT_EQ(table.row(2), (RecordTable::Row{"8", "2", "2.82842712474619"}));
}

// A block that empties an operand leaves no result of the old operands
// beside it; a field past the input columns never reaches the result.
TEST(PasteText, AnOperandPastedEmptyTakesTheOldResultWithIt) {
    RecordTable table(RecorderKind::Power);
    table.setRow(1, {"2", "3", "8"});
    table.setRow(2, {"2", "3", "8"});
    table.setRow(3, {"2", "3", "8"});
    const TextOutcome outcome = PasteText(table, 1, 1, "\t5\n4\t\n\t\t自己的\n");
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(table.row(1), (RecordTable::Row{"", "5", ""}));
    EXPECT_EQ(table.row(2), (RecordTable::Row{"4", "", ""}));
    EXPECT_EQ(table.row(3), (RecordTable::Row{"", "", ""}));
}

// A cell quoted in a message shows at most 40 characters, then "…"; a
// shorter one shows whole.
TEST(PasteText, AMessageQuotesAtMostFortyCharactersOfACell) {
    const std::string forty = "一二三四五六七八九十abcdefghijklmnopqrstuvwxyz1234";
    ASSERT_EQ(QStringLength(forty), 40u);
    struct Case {
        std::string cell;
        std::string quoted;
    };
    const Case cases[] = {
        {forty, forty},
        {forty + "5", forty + "…"},
        {"x" + std::string(2'000'000, '1'), "x" + std::string(39, '1') + "…"},
        {"1,5", "1,5"},
    };
    for (const Case& c : cases) {
        RecordTable table = PowerTable(1);
        table.setCell(2, 1, "2");
        const TextOutcome outcome = PasteText(table, 1, 1, "\"" + c.cell + "\"");
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(*outcome.error, "第1行“底数”列的内容无法计算：'" + c.quoted +
                                      "' is not a valid floating point value");
        EXPECT_EQ(table.cell(1, 1), c.cell);
    }
}

// The shapes of hostile files and clipboards, each read within three times
// its size in memory, the text itself included: fields past the input
// columns are counted, not held, and no cell is copied more than once at a
// time. Each shape would cost tens of times its size held as rows of fields.
TEST(ImportCsv, EveryShapeIsReadWithinThreeTimesItsSize) {
    constexpr std::size_t kSize = 2'000'000;
    std::string manyColumns;
    for (std::size_t i = 0; manyColumns.size() < kSize; ++i)
        manyColumns += "A,";
    std::string wideRows;
    while (wideRows.size() < kSize) {
        for (int c = 0; c < 100; ++c)
            wideRows += c ? ",1" : "1";
        wideRows += "\n";
    }
    const std::pair<const char*, std::string> shapes[] = {
        {"a line of commas", std::string(kSize, ',')},
        {"a line of tabs", std::string(kSize, '\t')},
        {"a line of \"A,A,…\"", manyColumns},
        {"one number", std::string(kSize, '7')},
        {"one number and an exponent", "1," + std::string(kSize, '2')},
        {"an unclosed quote", "\"" + std::string(kSize, '9')},
        {"rows of 100 columns", wideRows},
    };
    for (const auto& [what, shape] : shapes) {
        for (const auto& [how, read] : kReads) {
            RecordTable table = PowerTable(2);
            std::string text = shape;
            const std::size_t base = liveBytes - text.capacity();
            peakBytes = liveBytes.load();
            const TextOutcome outcome = read(table, std::move(text));
            EXPECT_FALSE(outcome.warning) << what << ", " << how;
            EXPECT_LE(peakBytes - base, 3 * shape.size()) << what << ", " << how;
            // Whatever the error, it quotes no more than 40 characters.
            if (outcome.error) {
                EXPECT_LT(outcome.error->size(), 200u) << what << ", " << how;
            }
        }
    }
}

// Memory running out: a line of separators far longer than the memory left
// reads as the empty row it is.
TEST(ImportCsv, ALineOfSeparatorsNeedsNoMemoryForItsFields) {
    std::string commas(8'000'000, ',');
    RecordTable table = PowerTable(2);
    table.ApplyEdit(1, 1, "2");
    allocationLimit = liveBytes + 2 * commas.size();
    TextOutcome outcome;
    EXPECT_NO_THROW(outcome = ImportCsv(table, std::move(commas)));
    allocationLimit = SIZE_MAX;
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.row(1), (RecordTable::Row{"", "", ""}));
    EXPECT_EQ(*outcome.note,
              "有1行的字段多于表格能取的列：每行只取了前两个字段，其余的字段已略去。");
}

// A Chinese spreadsheet saves its CSV in GB18030 without a mark, other
// programs in UTF-8 with or without one, or UTF-16 with one: each reads
// back the same, headers, full-width digits and a character beyond the
// basic plane included.
TEST(ImportCsv, TheEncodingIsTakenFromTheBytes) {
    const std::string utf8 = "底数𠀀,指数\r\n２,１０\r\n－３,3\r\n";
    auto utf16 = [&](bool bigEndian) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        const std::u16string units = u"底数𠀀,指数\r\n２,１０\r\n－３,3\r\n";
        for (char16_t u : units) {
            const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            out += bigEndian ? hi : lo;
            out += bigEndian ? lo : hi;
        }
        return out;
    };
    const std::string gb18030 = Utf8ToGbk(utf8);
    ASSERT_NE(gb18030, utf8);
    const std::pair<const char*, std::string> files[] = {
        {"UTF-8", utf8},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8},
        {"UTF-16 LE", utf16(false)},
        {"UTF-16 BE", utf16(true)},
        {"GB18030", gb18030},
    };
    for (const auto& [what, bytes] : files) {
        RecordTable table = PowerTable(1);
        const TextOutcome outcome = ImportCsv(table, bytes);
        ASSERT_TRUE(outcome.error) << what;
        EXPECT_EQ(*outcome.error,
                  "第1行“底数”列的内容无法计算：'底数𠀀' is not a valid floating point value")
            << what;
        ASSERT_EQ(table.rowCount(), 3) << what;
        EXPECT_EQ(table.row(1), (RecordTable::Row{"底数𠀀", "指数", ""})) << what;
        EXPECT_EQ(table.row(2), (RecordTable::Row{"2", "10", "1024"})) << what;
        EXPECT_EQ(table.row(3), (RecordTable::Row{"-3", "3", "-27"})) << what;
    }
    // Bytes that are neither: GB18030 reads what it can.
    EXPECT_EQ(CsvTextAsUtf8("\xB5\xD7\xCA\xFD"), "底数");
    EXPECT_EQ(CsvTextAsUtf8("\xFF\xFE\x34"), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace radexo
