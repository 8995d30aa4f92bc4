// Fuzzes the row range and batch fill dialogs with pasted field texts: the
// input is split at tabs into the fields, a row total and a column word. Every
// run ends in exactly one of a warning, an error or a change; the table keeps
// between 1 and its row limit of rows; a refused or failed row command leaves
// the table as it was; nothing but those outcomes leaves the functions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/batch_fill.h"
#include "core/row_range_dialogs.h"

namespace {

using namespace radexo;

std::vector<std::string_view> Fields(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (fields.size() < 8) {
        size_t tab = text.find('\t', start);
        fields.push_back(
            text.substr(start, tab == std::string_view::npos ? text.npos : tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    fields.resize(8);
    return fields;
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Tall rows hold the table to a few thousand rows at most, so a run that
// adds as many rows as allowed costs little and the limit is met often; the
// limit's arithmetic at any height is the unit tests' business.
RecordTable Sample(RecorderKind kind, std::uint8_t choice) {
    static const Whole kRowHeights[] = {1'000'000, 16'777'215, 4'000'000, 400'000};
    RecordTable table(kind);
    table.setRowHeight(kRowHeights[choice % 4]);
    const char* cells[][3] = {{"2", "3", ""},    {"-8", "3", "x"}, {"", "2", "y"},
                              {"0", "0", ""},    {"-4", "2", "z"}, {"1E300", "20", ""},
                              {"16", "0.5", ""}, {".", "-", ""},   {"5-", "", ""}};
    for (Whole r = 1; r <= 9; ++r)
        table.setRow(r, {cells[r - 1][0], cells[r - 1][1], cells[r - 1][2]});
    return table;
}

std::vector<RecordTable::Row> Rows(const RecordTable& table) {
    std::vector<RecordTable::Row> rows;
    for (Whole r = 1; r <= table.rowCount(); ++r)
        rows.push_back(table.row(r));
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const RecorderKind kind = data[0] & 1 ? RecorderKind::Root : RecorderKind::Power;
    const Whole total = static_cast<Whole>(data[1] % 16);
    static const char* const kWords[] = {"底数", "指数", "被开方数", "根指数", "幂"};
    std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    std::vector<std::string_view> f = Fields(text);

    for (int which = 0; which < 2; ++which) {
        RecordTable table = Sample(kind, data[1] >> 4);
        const auto before = Rows(table);
        DialogOutcome outcome =
            which == 0 ? AddRows(table, total, f[0], f[1]) : DeleteRows(table, total, f[0], f[1]);
        Check(int(bool(outcome.warning)) + int(bool(outcome.error)) + int(outcome.succeeded()) ==
              1);
        Check(table.rowCount() >= 1 && table.rowCount() <= table.maxDataRows());
        if (!outcome.succeeded())
            Check(Rows(table) == before);
    }

    FillRequest request;
    request.columnWord = kWords[(data[0] >> 1) % 5];
    request.rowTotal = total;
    request.value = f[2];
    request.begin = f[3];
    request.end = f[4];
    request.op = f[5];
    request.step = f[6];
    for (int which = 0; which < 2; ++which) {
        RecordTable table = Sample(kind, data[1] >> 4);
        FillOutcome outcome =
            which == 0 ? FillConstant(table, request) : FillProgression(table, request);
        Check(!(outcome.warning && outcome.error));
        Check(table.rowCount() == 9);
        if (outcome.warning)
            Check(outcome.changed.empty());
        Check(outcome.changed.empty() || (outcome.changed.first >= 1 && outcome.changed.last <= 9));
    }
    return 0;
}
