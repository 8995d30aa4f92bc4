// The recovery journal: every command family of the recorders written as the
// window is told of it, then read back, equals the table; undo and redo too;
// a journal cut anywhere reads as the table at an earlier record; bad
// journals are refused with their reason.
#include "core/recovery_journal.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/batch_fill.h"
#include "core/file_properties.h"
#include "core/format_dialogs.h"
#include "core/record_file.h"
#include "core/row_range_dialogs.h"
#include "core/table_history.h"
#include "core/table_text.h"

namespace radexo {
namespace {

constexpr RecorderKind P = RecorderKind::Power;
constexpr RecorderKind R = RecorderKind::Root;

// Short aliases for the two recorder kinds, so each case in the table below fits on one line.
struct Snapshot {
    std::vector<RecordTable::Row> rows;
    TableFormat format;
    std::string title;
    std::string introLine;
    bool operator==(const Snapshot&) const = default;
};

// Rows are numbered from 1 to rowCount(), so a table with no rows gives an empty vector.
Snapshot Take(const RecordTable& table) {
    Snapshot s;
    for (Whole r = 1; r <= table.rowCount(); ++r)
        s.rows.push_back(table.row(r));
    s.format = table.format();
    s.title = table.title();
    s.introLine = table.introLine();
    return s;
}

// Builds n data rows where column 1 of row r holds r and column 2 holds "2"; for example, n = 3
// gives the rows "1","2","3", each paired with "2".
RecordTable Filled(RecorderKind kind, Whole n) {
    RecordTable table(kind);
    table.SetDataRowCount(n);
    for (Whole r = 1; r <= n; ++r) {
        table.ApplyEdit(1, r, std::to_string(r));
        table.ApplyEdit(2, r, "2");
    }
    return table;
}

// The operator "+" and the step "1" are fixed for every fill; only the column word, the total, the
// value and the begin/end range change between cases.
FillRequest Fill(const char* word, Whole total, const char* value, const char* begin,
                 const char* end) {
    FillRequest r;
    r.columnWord = word;
    r.rowTotal = total;
    r.value = value;
    r.begin = begin;
    r.end = end;
    r.op = "+";
    r.step = "1";
    return r;
}

// A table, its history and its journal, changed as the window changes them.
struct Journalled {
    RecordTable table;
    TableHistory history{table};
    std::string journal;

    // Rebase makes the filled table the history's starting point, so undo cannot reach back past
    // it; the journal opens with a header and then a full snapshot, which a reader needs before
    // any change record.
    Journalled(RecorderKind kind, Whole rows, std::string_view fileName = "")
        : table(Filled(kind, rows)) {
        history.Rebase();
        journal = JournalHeader(kind) + JournalSnapshot(table, fileName);
    }
    // The row count is taken before the command, because JournalChange is given it as the count
    // before the change; a command that throws is journalled as AllRows, so the whole table is
    // written rather than the record being skipped; Commit comes first, so the history holds the
    // command.
    void run(const std::function<TableChange(RecordTable&)>& command) {
        const Whole before = table.rowCount();
        TableChange change;
        try {
            change = command(table);
        } catch (const std::exception&) {
            change = TableChange::AllRows();
        }
        history.Commit();
        journal += JournalChange(table, change, before);
    }
    // Undo and Redo return the change they made, or nothing when there is no step; the ASSERT only
    // returns from this helper, not from the calling test.
    void step(bool undo) {
        const Whole before = table.rowCount();
        const std::optional<TableChange> change = undo ? history.Undo() : history.Redo();
        ASSERT_TRUE(change);
        journal += JournalChange(table, *change, before);
    }
};

// kind and rows build the starting table; current is made the current row before the command runs;
// the command returns the change the window would report.
struct Case {
    const char* name;
    RecorderKind kind;
    Whole rows;
    Whole current;
    std::function<TableChange(RecordTable&)> command;
};

// A dialog warning fails the test, but its change is still returned, so the journal step still
// runs.
TableChange Outcome(const DialogOutcome& o) {
    EXPECT_FALSE(o.warning) << *o.warning;
    return o.change;
}

// Built once, as a function-local static, and shared by both replay tests.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"typed cell", P, 9, 3,
         [](RecordTable& t) {
             t.ApplyTypingEdit(1, 3, "12");
             t.FinishEdit(1, 3);
             return TableChange::Cells({3, 3});
         }},
        {"typed index, root", R, 9, 2,
         [](RecordTable& t) {
             t.ApplyEdit(2, 2, "3");
             return TableChange::Cells({2, 2});
         }},
        {"paste past the end", P, 5, 4,
         [](RecordTable& t) { return PasteText(t, 4, 1, "1\t2\n3\t4\n5\t6\n7\t8\n").change; }},
        {"fill constant", P, 300, 1,
         [](RecordTable& t) {
             // Fills rows 10 to 200 of 300 with the constant 3.
             return Outcome(
                 ConfirmFill(FillDialog::Constant, t, Fill("指数", 300, "3", "10", "200")));
         }},
        {"fill progression", R, 300, 1,
         [](RecordTable& t) {
             return Outcome(
                 ConfirmFill(FillDialog::Progression, t, Fill("被开方数", 300, "5", "1", "300")));
         }},
        {"insert a row, power", P, 9, 3,
         [](RecordTable& t) {
             const Whole r = t.InsertRow();
             return TableChange::Inserted({r, r});
         }},
        {"insert a row, root", R, 9, 3,
         [](RecordTable& t) {
             const Whole r = t.InsertRow();
             return TableChange::Inserted({r, r});
         }},
        {"delete a row", R, 9, 4,
         [](RecordTable& t) { return TableChange::Removed(t.DeleteRow()); }},
        {"delete the only row", P, 1, 1,
         [](RecordTable& t) {
             // Deleting the only row can remove nothing; an empty range is then journalled as a
             // change to row 1 instead of an empty removal.
             const RowRange removed = t.DeleteRow();
             return removed.empty() ? TableChange::Cells({1, 1}) : TableChange::Removed(removed);
         }},
        {"delete all rows", P, 40, 12,
         [](RecordTable& t) {
             t.DeleteAllRows();
             return TableChange::AllRows();
         }},
        {"add rows in the middle", P, 20, 1,
         [](RecordTable& t) { return Outcome(AddRows(t, 20, "7", "5")); }},
        {"delete a block of rows", R, 20, 1,
         [](RecordTable& t) { return Outcome(DeleteRows(t, 20, "3", "17")); }},
        {"row height", P, 9, 1,
         [](RecordTable& t) { return Outcome(ConfirmSingleValue("行高", "33", &t)); }},
        {"column widths", R, 9, 1,
         [](RecordTable& t) {
             // The widths include "-5", and Outcome still expects no warning for it.
             return Outcome(ConfirmColumnWidths({"30", "200", "-5", "77"}, &t));
         }},
        {"hide the number column", P, 9, 1,
         [](RecordTable& t) {
             t.HideNumberColumn();
             return TableChange::Format();
         }},
        {"title and introduction", R, 9, 1,
         [](RecordTable& t) {
             return Outcome(ConfirmFileProperties(KindWord(R), {"第二课", "一行\n两行"}, &t));
         }},
        {"clear", P, 5000, 7,
         [](RecordTable& t) {
             // After clearing, the change covers every row, 1 to rowCount().
             t.ClearData();
             return TableChange::Cells({1, t.rowCount()});
         }},
        {"open a file", P, 9, 1,
         [](RecordTable& t) {
             RecordTable other = Filled(P, 3);
             other.setTitle("另一个");
             other.setRowHeight(31);
             // The table is replaced by bytes saved from another table, so its rows, title and row
             // height all differ; the format and texts flags make the journal write those as well.
             OpenRecordBytes(t, SavedRecordBytes(other, ""));
             TableChange change = TableChange::AllRows();
             change.format = change.texts = true;
             return change;
         }},
        {"import CSV", R, 9, 1,
         [](RecordTable& t) { return ImportCsv(t, "8,3\n27,3\n-1,2\n").change; }},
        {"a change whose ranges miss the row count", P, 9, 1,
         [](RecordTable& t) {
             // The row count grows to 12 while the change names only row 1, so the record must
             // carry the new count even though its ranges do not cover it.
             t.SetDataRowCount(12);
             return TableChange::Cells({1, 1});
         }},
    };
    return cases;
}

TEST(RecoveryJournal, EveryCommandReplaysToTheTable) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The non-ASCII path must come back byte for byte.
        Journalled j(c.kind, c.rows, "/home/老师/课.cfini");
        j.table.setCurrentRow(c.current);
        j.run(c.command);
        // A keystroke after it, as the next command.
        j.run([](RecordTable& t) {
            t.ApplyEdit(1, 1, "9");
            return TableChange::Cells({1, 1});
        });
        const JournalContent read = ReadJournal(j.journal);
        EXPECT_EQ(Take(read.table), Take(j.table));
        EXPECT_EQ(read.table.kind(), c.kind);
        EXPECT_EQ(read.fileName, "/home/老师/课.cfini");
        // Three records: the snapshot, the command and the keystroke.
        EXPECT_EQ(read.records, 3u);
        EXPECT_FALSE(read.tornTail);
        EXPECT_EQ(read.validBytes, j.journal.size());
    }
}

TEST(RecoveryJournal, UndoAndRedoReplayToTheTable) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Journalled j(c.kind, c.rows);
        j.table.setCurrentRow(c.current);
        j.run(c.command);
        // A command that changed nothing leaves no undo step, so there is nothing to step through.
        if (!j.history.canUndo())
            continue;  // the command changed nothing
        j.step(true);
        EXPECT_EQ(Take(ReadJournal(j.journal).table), Take(j.table));
        j.step(false);
        EXPECT_EQ(Take(ReadJournal(j.journal).table), Take(j.table));
    }
}

// Cut after every byte: the table read is the one after the last whole
// record, never a mixture.
TEST(RecoveryJournal, ACutJournalReadsAsAnEarlierTable) {
    Journalled j(R, 6);
    // ends[k] is the journal length after k commands, and states[k] is the table at that point.
    std::vector<size_t> ends{j.journal.size()};
    std::vector<Snapshot> states{Take(j.table)};
    for (const char* text : {"8", "27", "64"}) {
        j.run([text](RecordTable& t) {
            t.ApplyEdit(1, 2, text);
            return TableChange::Cells({2, 2});
        });
        ends.push_back(j.journal.size());
        states.push_back(Take(j.table));
    }
    // Cuts start at ends[0], since any shorter prefix holds no complete table and is refused.
    for (size_t cut = ends[0]; cut <= j.journal.size(); ++cut) {
        size_t whole = 0;
        // whole counts the commands whose records end at or before the cut; for example, both cut
        // == ends[2] and cut == ends[2] + 1 give 2, and the second of these has a torn tail.
        while (whole + 1 < ends.size() && ends[whole + 1] <= cut)
            ++whole;
        const JournalContent read = ReadJournal(std::string_view(j.journal).substr(0, cut));
        EXPECT_EQ(Take(read.table), states[whole]) << "cut at " << cut;
        // The tail is torn exactly when the cut falls off a record boundary.
        EXPECT_EQ(read.tornTail, cut != ends[whole]) << "cut at " << cut;
        EXPECT_EQ(read.validBytes, ends[whole]);
    }
}

// A machine that loses its power keeps what was synced; of what was written
// after, a file system may keep nothing, a part, or blocks of zeros or old
// bytes in its place. Each reads as the table at the last sync or later,
// never refused and never torn.
TEST(RecoveryJournal, UnsyncedBytesLostToPowerLeaveASyncedTable) {
    Journalled j(P, 6);
    std::vector<size_t> ends{j.journal.size()};
    std::vector<Snapshot> states{Take(j.table)};
    for (int i = 0; i < 6; ++i) {
        j.run([i](RecordTable& t) {
            t.ApplyEdit(1, 1 + i, std::to_string(10 + i));
            return TableChange::Cells({1 + i, 1 + i});
        });
        ends.push_back(j.journal.size());
        states.push_back(Take(j.table));
    }
    // The fixed seed makes the garbage bytes the same on every run.
    std::mt19937 random(5);
    for (size_t synced = 0; synced < ends.size(); ++synced) {
        // synced is the number of records written by the last sync; kept is the journal up to the
        // end of that record.
        const std::string kept = j.journal.substr(0, ends[synced]);
        const size_t unsynced = j.journal.size() - ends[synced];
        std::string garbage(unsynced, '\0');
        for (char& c : garbage)
            c = static_cast<char>(random());
        // Three tails of the lost length: all zeros, random bytes, or the first half of the real
        // bytes followed by zeros.
        const std::string tails[] = {std::string(unsynced, '\0'), garbage,
                                     j.journal.substr(ends[synced], unsynced / 2) +
                                         std::string(unsynced - unsynced / 2, '\0')};
        for (const std::string& tail : tails) {
            const JournalContent read = ReadJournal(kept + tail);
            const Snapshot got = Take(read.table);
            bool known = false;
            // Any state from synced onward is accepted, because some of the unsynced records may
            // survive whole.
            for (size_t k = synced; k < states.size(); ++k)
                known = known || got == states[k];
            EXPECT_TRUE(known) << "synced after record " << synced;
        }
    }
}

TEST(RecoveryJournal, BadJournalsAreRefusedWithTheirReason) {
    const Journalled good(P, 3);
    const std::string header = JournalHeader(P);
    std::string wrongVersion = good.journal;
    // Byte offset 8 is changed to 7, and the expected message reports that 7.
    wrongVersion[8] = 7;
    std::string wrongKind = good.journal;
    wrongKind[12] = 'X';
    // A record whose checksum holds but whose rows run past the table.
    std::string payload = "CR";
    payload += std::string{char(50), char(1), char(0), char(0), 'N', char(3)};
    std::string hostile = good.journal;
    // The record is appended as a 4-byte little-endian length, then the 4-byte little-endian CRC32
    // of the payload, then the payload itself, so the checksum passes and only the row check can
    // refuse it.
    const uint32_t length = static_cast<uint32_t>(payload.size());
    const uint32_t crc = Crc32(payload);
    for (int i = 0; i < 4; ++i)
        hostile.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    for (int i = 0; i < 4; ++i)
        hostile.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
    hostile += payload;
    // A first record that claims 2 GB.
    std::string huge = header + std::string("\xff\xff\xff\x7f\0\0\0\0", 8) + "garbage";

    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "恢复文件是空的。"},
        {"foreign", "PK\x03\x04 a zip file, not ours", "这不是Radexo的恢复文件。"},
        {"half a magic", "RADEX", "这不是Radexo的恢复文件。"},
        {"header only", header, "恢复文件不完整，没有可以恢复的表格。"},
        {"header cut", header.substr(0, 10), "恢复文件不完整，没有可以恢复的表格。"},
        {"wrong version", wrongVersion, "恢复文件的版本（7）不是本程序能读的版本（1）。"},
        {"wrong kind", wrongKind, "恢复文件所属的记录器无法识别。"},
        {"length beyond the file", huge, "恢复文件不完整，没有可以恢复的表格。"},
        {"rows beyond the table", hostile, "恢复文件已损坏：第2条记录无法读取。"},
    };
    // Each case must throw a JournalError with exactly its message; a read that returns is a
    // failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadJournal(c.bytes);
            ADD_FAILURE() << "read";
        } catch (const JournalError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// A journal that begins with a change is refused, and so is every byte
// flipped in a snapshot.
TEST(RecoveryJournal, CountsMustBeFilledByTheirBytes) {
    const RecordTable table(P);
    // A change record straight after the header, with no snapshot before it.
    const std::string changeFirst =
        JournalHeader(P) + JournalChange(table, TableChange::Cells({1, 1}), 1);
    EXPECT_THROW(ReadJournal(changeFirst), JournalError);
    // Every single byte flipped in a snapshot is caught by the checksum or a
    // check, never read as another table without notice.
    const Journalled j(R, 4);
    // Every byte after the header is tried, so the snapshot record's length, checksum and payload
    // are all covered.
    for (size_t at = kJournalHeaderBytes; at < j.journal.size(); ++at) {
        std::string bad = j.journal;
        // XOR with 0x20 flips a single bit, so the byte always differs from the original.
        bad[at] = static_cast<char>(bad[at] ^ 0x20);
        EXPECT_THROW(ReadJournal(bad), JournalError) << "byte " << at;
    }
}

}  // namespace
}  // namespace radexo
