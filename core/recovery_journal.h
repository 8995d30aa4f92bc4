// The recovery journal of a recorder: what its table held when it was opened
// or last saved, and every change since, so that rows typed and not saved
// survive a killed program or a lost machine.
//
// A journal file is a header (the magic "RADEXOJ\n", a version, the recorder
// kind) and then records, each its payload's length and CRC-32 (four bytes
// each, low byte first) and the payload. The first record is a snapshot: the
// name of the file the table came from (empty for a new table), the title,
// the introduction line, the format and every row, packed as the undo history
// packs rows (core/table_history.h). Each later record is one change the
// window was told of (a TableChange): rows spliced in place of others, the
// format, the texts. A record cut short, empty (zeros a lost power left) or
// whose checksum fails ends the journal there: what comes before it is the table at an earlier
// moment.
//
// Reading never trusts a length: every length is checked against the bytes
// the file still holds before anything is kept, so a hostile journal cannot
// make the reader hold more than the file's size in text, nor more rows than
// a table may have. A journal that cannot be read is refused with a
// JournalError whose message, in Chinese, says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/record_table.h"
#include "core/table_change.h"

namespace radexo {

class JournalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kJournalMagic = "RADEXOJ\n";
inline constexpr std::uint32_t kJournalVersion = 1;
inline constexpr size_t kJournalHeaderBytes = 13;  // magic, version, kind

std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0);

// The header, and the records a writer appends after it.
std::string JournalHeader(RecorderKind kind);
std::string JournalSnapshot(const RecordTable& table, std::string_view fileName);
// The change `change` made to `table`, which held `rowsBefore` rows before.
// Where the change's row ranges do not account for the row count it left, the
// record holds every row.
std::string JournalChange(const RecordTable& table, const TableChange& change, Whole rowsBefore);

struct JournalContent {
    explicit JournalContent(RecorderKind kind) : table(kind) {}
    RecordTable table;
    std::string fileName;
    // Whole records replayed, the snapshot included, and the bytes they end at.
    size_t records = 0;
    size_t validBytes = 0;
    // A record at the end was cut short or failed its checksum and was left out.
    bool tornTail = false;
};

// Reads a journal through `read(offset, buffer, size)`, which returns the
// bytes it read (fewer only at the end), of a file of `fileBytes` bytes.
class JournalSource {
public:
    virtual ~JournalSource() = default;
    virtual std::uint64_t size() const = 0;
    virtual size_t read(std::uint64_t offset, char* buffer, size_t size) const = 0;
};

JournalContent ReadJournal(const JournalSource& source);
JournalContent ReadJournal(std::string_view bytes);
// Reads the journal at `path`; a file that cannot be read is a JournalError too.
JournalContent ReadJournalFile(const std::string& path);
// The kind named in a journal's header, without reading the rest; throws
// JournalError as ReadJournal does for a bad header.
RecorderKind JournalKind(const JournalSource& source);

}  // namespace radexo
