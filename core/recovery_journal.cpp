/*
 * Writes and reads a recovery journal: a header with the magic, version and recorder kind, then
 * records, each framed by its payload's length and CRC-32. JournalSnapshot writes a whole table as
 * an S record. JournalChange writes what one TableChange did as a C record, built from splice,
 * format and text items and a closing row count. ReadJournal replays the records in order: the
 * first must be a snapshot, and each later change is applied to the table rebuilt from it. Reading
 * stops, marking tornTail, at the first record that is cut short, zero-length or fails its CRC. A
 * payload that frames correctly but decodes wrongly throws a JournalError naming that record.
 */
#include "core/recovery_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "core/fd_guard.h"
#include "core/table_history.h"

namespace radexo {

namespace {

// Each record starts with these eight bytes: payload length, then the payload's CRC, each four
// bytes wide as PutU32 writes them.
constexpr size_t kRecordHead = 8;  // payload length, CRC-32

// For each byte value, eight one-bit shift steps, each step applying the constant when the low bit
// was set; Crc32 then needs one lookup per byte.
std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// Little-endian: 0x01020304 is written as the bytes 04 03 02 01, and GetU32 reads it back the same
// way.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The unsigned char cast keeps bytes above 0x7F from sign-extending into the higher bits.
std::uint32_t GetU32(const char* at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t{static_cast<unsigned char>(at[i])} << (8 * i);
    return v;
}

// Seven bits per byte, lowest first, with the high bit set on every byte but the last: 300 becomes
// 0xAC 0x02.
void PutVarint(std::string& out, std::uint64_t n) {
    while (n >= 0x80) {
        out.push_back(static_cast<char>((n & 0x7F) | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<char>(n));
}

// Zigzag form keeps small negatives short: 0→0, -1→1, 1→2, -2→3. For a negative value the doubled
// bits are xored with all ones.
void PutSigned(std::string& out, Whole v) {
    const auto u = static_cast<std::uint64_t>(v);
    PutVarint(out, (u << 1) ^ (v < 0 ? ~std::uint64_t{0} : 0));
}

// The length goes first as a varint, so an empty text is the single byte 0.
void PutText(std::string& out, std::string_view text) {
    PutVarint(out, text.size());
    out.append(text);
}

// Seven signed values in a fixed order (row height, table height, table width, then four column
// widths); PayloadReader::format reads them in that order.
void PutFormat(std::string& out, const TableFormat& f) {
    PutSigned(out, f.rowHeight);
    PutSigned(out, f.tableHeight);
    PutSigned(out, f.tableWidth);
    for (Whole w : f.colWidths)
        PutSigned(out, w);
}

// The rows are packed in the undo history's form and stored as one length-prefixed text, so the
// reader can bound them before unpacking.
void PutRows(std::string& out, const RecordTable& table, Whole first, Whole last) {
    PackedRows rows;
    rows.appendRows(table, first, last);
    PutText(out, rows.data());
}

// A record is made in place: room for its head, the payload's tag, the
// payload, then the head filled in.
std::string StartRecord(char tag) {
    // The eight zero bytes hold the head's place until FinishRecord overwrites them; the tag
    // becomes the payload's first byte.
    std::string out(kRecordHead, '\0');
    out.push_back(tag);
    return out;
}

std::string FinishRecord(std::string record) {
    // The length and the CRC cover the tag and everything after it, not the head itself.
    const std::string_view payload = std::string_view(record).substr(kRecordHead);
    std::string head;
    PutU32(head, static_cast<std::uint32_t>(payload.size()));
    PutU32(head, Crc32(payload));
    record.replace(0, kRecordHead, head);
    return record;
}

// The record number in the message counts from 1.
[[noreturn]] void Damaged(size_t record) {
    throw JournalError("恢复文件已损坏：第" + std::to_string(record) + "条记录无法读取。");
}

// Reads one payload, every length checked against what is left of it.
class PayloadReader {
public:
    PayloadReader(std::string_view bytes, size_t record) : rest_(bytes), record_(record) {}
    bool atEnd() const { return rest_.empty(); }
    [[noreturn]] void fail() const { Damaged(record_); }

    // Reads the PutVarint form. Running out of payload fails, and so does a tenth byte that still
    // has the continuation bit set.
    std::uint64_t varint() {
        std::uint64_t n = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (rest_.empty())
                fail();
            const auto byte = static_cast<unsigned char>(rest_.front());
            rest_.remove_prefix(1);
            n |= std::uint64_t{byte & 0x7Fu} << shift;
            if (!(byte & 0x80))
                return n;
        }
        fail();
    }
    // Refusing anything above kMaxDataRows + 1 keeps later Whole arithmetic in range; the extra
    // one admits a splice position just past the last row.
    Whole count() {
        const std::uint64_t n = varint();
        if (n > static_cast<std::uint64_t>(RecordTable::kMaxDataRows) + 1)
            fail();
        return static_cast<Whole>(n);
    }
    // Undoes PutSigned. ~(u & 1) + 1 is zero for an even u and all ones for an odd u, so u = 3
    // gives 1 ^ ~0 = -2.
    Whole signedWhole() {
        const std::uint64_t u = varint();
        return static_cast<Whole>((u >> 1) ^ (~(u & 1) + 1));
    }
    std::string_view text() { return bytes(varint()); }
    // The view points into the current payload buffer; callers copy it into a std::string before
    // that buffer is refilled.
    std::string_view bytes(std::uint64_t n) {
        if (n > rest_.size())
            fail();
        std::string_view t = rest_.substr(0, static_cast<size_t>(n));
        rest_.remove_prefix(static_cast<size_t>(n));
        return t;
    }
    char tag() {
        if (rest_.empty())
            fail();
        const char c = rest_.front();
        rest_.remove_prefix(1);
        return c;
    }
    TableFormat format() {
        TableFormat f;
        f.rowHeight = signedWhole();
        f.tableHeight = signedWhole();
        f.tableWidth = signedWhole();
        for (Whole& w : f.colWidths)
            w = signedWhole();
        return f;
    }
    size_t record() const { return record_; }

private:
    std::string_view rest_;
    size_t record_;
};

// Walks packed rows (the undo history's form), checking every length: `row`
// is called for each row that holds text, `blank` for each run of blank rows.
// Exactly `count` rows must fill the bytes.
template <class Row, class Blank>
void UnpackRows(PayloadReader& in, std::string_view packed, Whole count, Row&& row, Blank&& blank) {
    // A second reader over the packed bytes alone reports damage under the same record number as
    // the outer reader.
    PayloadReader cells(packed, in.record());
    Whole at = 0;
    while (!cells.atEnd()) {
        // An odd head is a run of blank rows (head + 1) / 2 long, so 1 means one row and 5 means
        // three. An even head starts a row with text, and its first cell's length is head / 2.
        const std::uint64_t head = cells.varint();
        if (head % 2 == 1) {
            const std::uint64_t run = (head + 1) / 2;
            // A blank run that would reach past count rows is damage.
            if (run > static_cast<std::uint64_t>(count - at))
                in.fail();
            blank(at, static_cast<Whole>(run));
            at += static_cast<Whole>(run);
            continue;
        }
        // A text row arriving after count rows have been read is damage.
        if (at >= count)
            in.fail();
        RecordTable::Row cellsOfRow;
        // The first cell's length stands doubled.
        cellsOfRow[0] = std::string(cells.bytes(head / 2));
        cellsOfRow[1] = std::string(cells.text());
        cellsOfRow[2] = std::string(cells.text());
        row(at, std::move(cellsOfRow));
        ++at;
    }
    // Fewer rows than count is also damage, so the count and the bytes must agree exactly.
    if (at != count)
        in.fail();
}

}  // namespace

// The inversions at entry and exit let a caller continue from an earlier result: feeding a text in
// two parts gives the same value as feeding it whole.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc) {
    static const std::array<std::uint32_t, 256> table = MakeCrcTable();
    crc = ~crc;
    for (char c : bytes)
        crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// The header is the magic, the version in four little-endian bytes, then P or R; ReadHeader reads
// exactly kJournalHeaderBytes of it.
std::string JournalHeader(RecorderKind kind) {
    std::string out(kJournalMagic);
    PutU32(out, kJournalVersion);
    out.push_back(kind == RecorderKind::Power ? 'P' : 'R');
    return out;
}

// The S record holds everything needed to rebuild the table: file name, title, introduction line,
// format, row count and every row.
std::string JournalSnapshot(const RecordTable& table, std::string_view fileName) {
    std::string payload = StartRecord('S');
    PutText(payload, fileName);
    PutText(payload, table.title());
    PutText(payload, table.introLine());
    PutFormat(payload, table.format());
    PutVarint(payload, static_cast<std::uint64_t>(table.rowCount()));
    PutRows(payload, table, 1, table.rowCount());
    return FinishRecord(std::move(payload));
}

// The table must already show the state after the change; rowsBefore is the row count before it.
std::string JournalChange(const RecordTable& table, const TableChange& change, Whole rowsBefore) {
    std::string payload = StartRecord('C');
    const Whole rows = table.rowCount();
    // A splice item says: at row first, remove removed rows, then insert the current table's rows
    // insertedFirst..insertedLast. An empty range (last below first) inserts none.
    auto splice = [&](Whole first, Whole removed, Whole insertedFirst, Whole insertedLast) {
        payload.push_back('R');
        PutVarint(payload, static_cast<std::uint64_t>(first));
        PutVarint(payload, static_cast<std::uint64_t>(removed));
        PutVarint(payload, static_cast<std::uint64_t>(insertedLast >= insertedFirst
                                                          ? insertedLast - insertedFirst + 1
                                                          : 0));
        PutRows(payload, table, insertedFirst, insertedLast);
    };
    // The expected count after the change. If it disagrees with the table, if any range lies
    // outside the table, or if allRows is set, the change is written as one splice over every row,
    // together with the format and texts.
    const Whole counted = rowsBefore + change.inserted.size() - change.removed.size();
    const bool ranged = !change.allRows && counted == rows && change.cells.last <= rows &&
                        change.inserted.last <= rows && change.removed.last <= rowsBefore;
    if (!ranged) {
        splice(1, rowsBefore, 1, rows);
    } else {
        // Items go out in replay order: removals, then insertions, then changed cells. The cell
        // splice removes and reinserts the same number of rows, which overwrites them without
        // moving any other row.
        if (!change.removed.empty())
            splice(change.removed.first, change.removed.size(), 1, 0);
        if (!change.inserted.empty())
            splice(change.inserted.first, 0, change.inserted.first, change.inserted.last);
        if (!change.cells.empty())
            splice(change.cells.first, change.cells.size(), change.cells.first, change.cells.last);
    }
    // Format and texts are written only when the change names them or when the whole table was
    // rewritten.
    if (change.format || !ranged) {
        payload.push_back('F');
        PutFormat(payload, table.format());
    }
    if (change.texts || !ranged) {
        payload.push_back('T');
        PutText(payload, table.title());
        PutText(payload, table.introLine());
    }
    // The closing N item gives the row count the replay must reach, which checks the whole record.
    payload.push_back('N');
    PutVarint(payload, static_cast<std::uint64_t>(rows));
    return FinishRecord(std::move(payload));
}

namespace {

// Reads the S fields in the order they were written. The count must be at least 1, and the payload
// must end right after the packed rows.
void ApplySnapshot(JournalContent& content, PayloadReader& in) {
    content.fileName = std::string(in.text());
    std::string title(in.text());
    std::string intro(in.text());
    const TableFormat format = in.format();
    const Whole count = in.count();
    const std::string_view packed = in.text();
    if (count < 1 || !in.atEnd())
        in.fail();
    // Checked before a row is made: a count must be filled by the bytes.
    UnpackRows(
        in, packed, count, [](Whole, RecordTable::Row&&) {}, [](Whole, Whole) {});
    // Blank runs need no action here because the vector starts with count blank rows.
    std::vector<RecordTable::Row> rows(static_cast<size_t>(count));
    UnpackRows(
        in, packed, count,
        [&rows](Whole at, RecordTable::Row&& row) {
            rows[static_cast<size_t>(at)] = std::move(row);
        },
        [](Whole, Whole) {});
    // SetFormatAndRows may throw TableLimitError; ReadJournal reports that as damage of this
    // record.
    content.table.SetFormatAndRows(format, std::move(rows));
    content.table.setTitle(std::move(title));
    content.table.setIntroLine(std::move(intro));
}

// Replays one splice. The check keeps first within 1..N+1, the removal within the rows from first
// onward, and the result within 1..kMaxDataRows. For example, N = 5, first = 4, removed = 2,
// inserted = 3 gives 6 rows.
void ApplySplice(RecordTable& table, PayloadReader& in) {
    const Whole n = table.rowCount();
    const Whole first = in.count();
    const Whole removed = in.count();
    const Whole inserted = in.count();
    const std::string_view packed = in.text();
    if (first < 1 || first > n + 1 || removed > n - first + 1 || n - removed + inserted < 1 ||
        n - removed + inserted > RecordTable::kMaxDataRows)
        in.fail();
    // A dry run checks the packed rows before the table is touched, so a damaged splice changes
    // nothing.
    UnpackRows(
        in, packed, inserted, [](Whole, RecordTable::Row&&) {}, [](Whole, Whole) {});
    // Extra blank rows go in right after the rows being replaced, so setRow then overwrites rows
    // first..first+inserted-1. With first 4, removed 2, inserted 3, one row goes in at 6 and rows
    // 4..6 are set.
    if (inserted > removed)
        table.InsertBlankRows(first + removed, inserted - removed);
    UnpackRows(
        in, packed, inserted,
        [&](Whole at, RecordTable::Row&& row) { table.setRow(first + at, std::move(row)); },
        [&](Whole at, Whole run) {
            // Rows inserted above are blank already.
            for (Whole i = at; i < at + run && i < removed; ++i)
                table.setRow(first + i, {});
        });
    // What remains of the replaced rows is removed: with first 4, removed 3, inserted 1, rows 5..6
    // go.
    if (removed > inserted)
        table.RemoveRows(first + inserted, first + removed - 1);
}

// Applies items until N; an unknown tag, or running out of payload before N, is damage.
void ApplyChange(RecordTable& table, PayloadReader& in) {
    for (;;) {
        switch (in.tag()) {
            case 'R':
                ApplySplice(table, in);
                break;
            case 'F':
                // The current row count is passed along, so the format is checked against the rows
                // already held.
                table.SetFormatAndRowCount(in.format(), table.rowCount());
                break;
            case 'T': {
                std::string title(in.text());
                table.setTitle(std::move(title));
                table.setIntroLine(std::string(in.text()));
                break;
            }
            case 'N':
                // N must match the replayed table and must be the record's last item.
                if (in.count() != table.rowCount() || !in.atEnd())
                    in.fail();
                return;
            default:
                in.fail();
        }
    }
}

// Checks in this order: empty file, wrong magic, header cut short, version, kind byte. Each
// failure has its own message.
RecorderKind ReadHeader(const JournalSource& source) {
    const std::uint64_t size = source.size();
    if (size == 0)
        throw JournalError("恢复文件是空的。");
    char head[kJournalHeaderBytes];
    const size_t got = source.read(0, head, sizeof head);
    // A file shorter than the magic fails as a foreign file, not as an incomplete one.
    if (got < kJournalMagic.size() || std::string_view(head, kJournalMagic.size()) != kJournalMagic)
        throw JournalError("这不是Radexo的恢复文件。");
    if (got < sizeof head)
        throw JournalError("恢复文件不完整，没有可以恢复的表格。");
    const std::uint32_t version = GetU32(head + kJournalMagic.size());
    if (version != kJournalVersion)
        throw JournalError("恢复文件的版本（" + std::to_string(version) +
                           "）不是本程序能读的版本（" + std::to_string(kJournalVersion) + "）。");
    const char kind = head[kJournalHeaderBytes - 1];
    if (kind != 'P' && kind != 'R')
        throw JournalError("恢复文件所属的记录器无法识别。");
    return kind == 'P' ? RecorderKind::Power : RecorderKind::Root;
}

class BytesSource final : public JournalSource {
public:
    explicit BytesSource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    // A read starting past the end returns 0; a read near the end returns only the bytes left.
    size_t read(std::uint64_t offset, char* buffer, size_t size) const override {
        if (offset >= bytes_.size())
            return 0;
        const std::string_view part = bytes_.substr(static_cast<size_t>(offset), size);
        std::memcpy(buffer, part.data(), part.size());
        return part.size();
    }

private:
    std::string_view bytes_;
};

class FdSource final : public JournalSource {
public:
    FdSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    std::uint64_t size() const override { return size_; }
    // pread may return fewer bytes than asked, so the read loops. EINTR retries, end of file stops
    // short, and the caller compares the count it gets back.
    size_t read(std::uint64_t offset, char* buffer, size_t size) const override {
        size_t done = 0;
        while (done < size) {
            const ssize_t n =
                ::pread(fd_, buffer + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw JournalError(std::string("无法读取恢复文件：") + std::strerror(errno));
            if (n == 0)
                break;
            done += static_cast<size_t>(n);
        }
        return done;
    }

private:
    int fd_;
    std::uint64_t size_;
};

}  // namespace

RecorderKind JournalKind(const JournalSource& source) {
    return ReadHeader(source);
}

JournalContent ReadJournal(const JournalSource& source) {
    JournalContent content(ReadHeader(source));
    const std::uint64_t size = source.size();
    std::uint64_t at = kJournalHeaderBytes;
    std::string payload;
    while (at < size) {
        char head[kRecordHead];
        if (size - at < kRecordHead || source.read(at, head, kRecordHead) < kRecordHead) {
            content.tornTail = true;
            break;
        }
        const std::uint32_t length = GetU32(head);
        // No record is empty: zeros where a record should be are a block the
        // file system gave the file but the machine never wrote (power lost).
        if (length == 0 || length > size - at - kRecordHead) {
            content.tornTail = true;
            break;
        }
        // One buffer serves every record. Views taken from it are valid only while that record is
        // applied.
        payload.resize(length);
        if (source.read(at + kRecordHead, payload.data(), length) < length ||
            Crc32(payload) != GetU32(head + 4)) {
            content.tornTail = true;
            break;
        }
        PayloadReader in(payload, content.records + 1);
        try {
            const char tag = in.tag();
            // The first record must be a snapshot, and no later record may be one.
            if ((content.records == 0) != (tag == 'S'))
                in.fail();
            if (tag == 'S')
                ApplySnapshot(content, in);
            else if (tag == 'C')
                ApplyChange(content.table, in);
            else
                in.fail();
        } catch (const TableLimitError&) {
            // A limit or number error raised while applying means the record holds impossible
            // values, so it is reported as damage of this record.
            in.fail();
        } catch (const NumberError&) {
            in.fail();
        }
        ++content.records;
        at += kRecordHead + length;
        // validBytes marks the end of the last record applied; bytes beyond it were not used.
        content.validBytes = static_cast<size_t>(at);
    }
    if (content.records == 0)
        throw JournalError("恢复文件不完整，没有可以恢复的表格。");
    // The replayed table starts on row 1, whatever the edits left as the current row.
    content.table.setCurrentRow(1);
    return content;
}

JournalContent ReadJournal(std::string_view bytes) {
    return ReadJournal(BytesSource(bytes));
}

JournalContent ReadJournalFile(const std::string& path) {
    // O_NOFOLLOW refuses a symbolic link as the last path component, and the fstat check below
    // admits only a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        throw JournalError(std::string("无法读取恢复文件：") + std::strerror(errno));
    FdGuard guard(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw JournalError("恢复文件不是普通文件。");
    // The size is taken once from fstat; bytes appended later are not read.
    return ReadJournal(FdSource(fd, static_cast<std::uint64_t>(info.st_size)));
}

}  // namespace radexo
