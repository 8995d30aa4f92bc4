#include "core/table_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// Every allocation of this program counted, for the tests that a file far
// past the table's limit is refused without being held.
namespace {
std::atomic<std::size_t> liveBytes{0}, peakBytes{0};
}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size + 16);
    if (!p)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = size;
    const std::size_t live = liveBytes += size;
    for (std::size_t peak = peakBytes; live > peak && !peakBytes.compare_exchange_weak(peak, live);)
        ;
    return static_cast<char*>(p) + 16;
}

void operator delete(void* p) noexcept {
    if (!p)
        return;
    void* block = static_cast<char*>(p) - 16;
    liveBytes -= *static_cast<std::size_t*>(block);
    std::free(block);
}

void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace radexo {
namespace {

using Rows = TextRows;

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
    using Read = DialogOutcome (*)(RecordTable&, std::string_view);
    const std::pair<const char*, Read> reads[] = {
        {"import", [](RecordTable& t, std::string_view text) { return ImportCsv(t, text); }},
        {"paste", [](RecordTable& t, std::string_view text) { return PasteText(t, 1, 1, text); }},
    };
    for (const auto& [what, read] : reads) {
        for (const std::string& line : {std::string("\n"), std::string("1,2\r\n")}) {
            std::string text;
            text.reserve(5'000'000 * line.size());
            for (int i = 0; i < 5'000'000; ++i)
                text += line;
            RecordTable table = PowerTable(2);
            table.setRowHeight(RecordTable::kMaxPixels);  // 127 rows at most
            peakBytes = liveBytes.load();
            const std::size_t before = liveBytes;
            const DialogOutcome outcome = read(table, text);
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

}  // namespace
}  // namespace radexo
