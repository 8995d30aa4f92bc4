// Fuzzes the recovery journal's reader: any bytes are read or refused with a
// JournalError, never a crash, and what is read is a table within its limits;
// a journal read, written again as a snapshot, reads back as the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/recovery_journal.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    using namespace radexo;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const JournalContent read = ReadJournal(bytes);
        const RecordTable& table = read.table;
        Check(table.rowCount() >= 1 && table.rowCount() <= RecordTable::kMaxDataRows);
        Check(read.validBytes <= size);
        const std::string again =
            JournalHeader(table.kind()) + JournalSnapshot(table, read.fileName);
        const JournalContent back = ReadJournal(again);
        Check(back.table.rowCount() == table.rowCount());
        for (Whole r = 1; r <= table.rowCount(); ++r)
            Check(back.table.row(r) == table.row(r));
        Check(back.table.format() == table.format() && back.table.title() == table.title() &&
              back.table.introLine() == table.introLine() && back.fileName == read.fileName);
    } catch (const JournalError&) {
    }
    return 0;
}
