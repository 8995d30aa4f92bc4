// Fuzzes text pasted into a recorder's cells: any text in an input cell of
// either recorder is kept as it was pasted, the derived cell of its row either
// follows or the edit stops at a number error, and no other row changes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_text.h"
#include "core/record_table.h"
#include "fuzz/fields.h"

using radexo::RecordTable;
using radexo::Whole;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const auto kind = data[0] & 1 ? radexo::RecorderKind::Root : radexo::RecorderKind::Power;
    RecordTable table(kind);
    table.SetDataRowCount(4);
    table.setRow(1, {"2", "10", "1024"});
    table.setRow(2, {"中文", "x=y", "[1]"});
    table.setRow(4, {"-8", "3", "-2"});
    // Up to eight edits: a byte for the cell, then the pasted text.
    for (std::string_view edit : Fields(data + 1, size - 1, 8)) {
        if (edit.empty())
            continue;
        const int column = 1 + static_cast<unsigned char>(edit[0]) % 3;
        const Whole row = 1 + static_cast<unsigned char>(edit[0]) / 3 % 4;
        const std::string_view text = edit.substr(1);
        std::vector<RecordTable::Row> before;
        for (Whole r = 1; r <= table.rowCount(); ++r)
            before.push_back(table.row(r));
        try {
            table.ApplyEdit(column, row, text);
        } catch (const radexo::NumberError&) {
        }
        // The third cell is the derived one: an edit there gives way to the
        // rule of its row.
        if (table.rowCount() != 4 || (column < 3 && table.cell(column, row) != text))
            std::abort();
        for (Whole r = 1; r <= 4; ++r) {
            if (r != row && table.row(r) != before[static_cast<std::size_t>(r - 1)])
                std::abort();
        }
    }
    return 0;
}
