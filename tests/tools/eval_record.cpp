// radexo-eval operations of the record tables and record files:
//   PowerEdit / RootEdit  first second result column text   -> R:result | E:error
//   RecordFileSave  kind file title introLine cells          -> R: | E:error
//   RecordFileOpen  kind file                                -> L:table
//   RecordFileAppend kind file applyFormat applyTexts cells  -> L:table
//   RecordFileWrite file text   (text stored as GBK)          -> R:
//   RecordFileText  file        (the file read back as UTF-8) -> R:text
// kind is "power" or "root"; cells are given row by row joined by the unit
// separator (empty: the fresh table's own rows); a table is printed as title,
// introLine, N, table height, table width, row height, the four column widths,
// then the 3N data cells, joined by the unit separator.
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/record_file.h"
#include "core/record_table.h"
#include "core/text_file.h"
#include "tests/tools/eval_registry.h"

namespace radexo::eval {
namespace {

RecorderKind KindOf(const std::string& word) {
    if (word == "power")
        return RecorderKind::Power;
    if (word == "root")
        return RecorderKind::Root;
    throw std::invalid_argument("unknown recorder kind '" + word + "'");
}

bool YesNo(const std::string& word) {
    if (word == "yes")
        return true;
    if (word == "no")
        return false;
    throw std::invalid_argument("expected yes or no, got '" + word + "'");
}

void FillRows(RecordTable& table, const std::string& joined) {
    if (joined.empty())
        return;
    std::vector<std::string> cells = SplitUnits(joined);
    if (cells.size() % 3 != 0)
        throw std::invalid_argument("cells must come in threes");
    table.SetDataRowCount(static_cast<Whole>(cells.size() / 3));
    for (size_t i = 0; i < cells.size(); ++i) {
        table.setCell(static_cast<int>(i % 3) + 1, static_cast<Whole>(i / 3) + 1, cells[i]);
    }
}

std::string Listing(const RecordTable& t) {
    std::vector<std::string> parts = {t.title(),
                                      t.introLine(),
                                      WholeToText(t.rowCount()),
                                      WholeToText(t.tableHeight()),
                                      WholeToText(t.tableWidth()),
                                      WholeToText(t.rowHeight())};
    for (Whole w : t.colWidths())
        parts.push_back(WholeToText(w));
    for (Whole r = 1; r <= t.rowCount(); ++r) {
        for (int c = 1; c <= 3; ++c)
            parts.push_back(t.cell(c, r));
    }
    return "L:" + JoinUnits(parts);
}

std::string Edit(RecorderKind kind, const std::vector<std::string>& a) {
    RecordTable table(kind);
    table.SetDataRowCount(1);
    table.setRow(1, {a[0], a[1], a[2]});
    int column = std::stoi(a[3]);
    if (column < 1 || column > 3)
        throw std::invalid_argument("column must be 1 to 3");
    table.ApplyEdit(column, 1, a[4]);
    return "R:" + table.cell(3, 1);
}

const EvalRegistration kPowerEdit("PowerEdit", 5, [](const std::vector<std::string>& a) {
    return Edit(RecorderKind::Power, a);
});

const EvalRegistration kRootEdit("RootEdit", 5, [](const std::vector<std::string>& a) {
    return Edit(RecorderKind::Root, a);
});

const EvalRegistration kSave("RecordFileSave", 5, [](const std::vector<std::string>& a) {
    RecordTable table(KindOf(a[0]));
    table.setTitle(a[2]);
    table.setIntroLine(a[3]);
    FillRows(table, a[4]);
    SaveRecordFile(table, a[1]);
    return std::string("R:");
});

const EvalRegistration kOpen("RecordFileOpen", 2, [](const std::vector<std::string>& a) {
    RecordTable table(KindOf(a[0]));
    OpenRecordFile(table, a[1]);
    return Listing(table);
});

const EvalRegistration kAppend("RecordFileAppend", 5, [](const std::vector<std::string>& a) {
    RecordTable table(KindOf(a[0]));
    FillRows(table, a[4]);
    AppendRecordFile(table, a[1], YesNo(a[2]), YesNo(a[3]));
    return Listing(table);
});

const EvalRegistration kWrite("RecordFileWrite", 2, [](const std::vector<std::string>& a) {
    std::ofstream out(a[0], std::ios::binary | std::ios::trunc);
    out << Utf8ToGbk(a[1]);
    if (!out.flush())
        throw std::runtime_error("cannot write " + a[0]);
    return std::string("R:");
});

const EvalRegistration kText("RecordFileText", 1, [](const std::vector<std::string>& a) {
    return "R:" + GbkToUtf8(ReadWholeFile(a[0]));
});

}  // namespace
}  // namespace radexo::eval
