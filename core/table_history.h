// TableHistory: the undo and redo steps of one RecordTable.
//
// Every step is a splice: rows first..first+count-1 of the table stand where
// other rows stood before (or after) the step, and the step keeps those other
// rows, packed into one byte buffer (each cell its length and its bytes), and
// the format, title or introduction line when the step changed them. Undo and
// redo swap the kept side with the table's side, so a step holds one side
// only: a clear of a million rows keeps the old cells' text and a few bytes a
// row, a typed cell one row.
//
// The table tells its history which rows it is about to overwrite, remove or
// insert (RecordTable::willChange) before it does. The history keeps one
// window of rows for the change being made: it starts at the first row
// touched and grows to cover every row touched since, keeping each row the
// first time it is touched, so a keystroke on a row already kept costs a
// comparison, and a command that fails part way still leaves a step for what
// it changed. Commit closes the change: a step when the table differs from
// what it was at the last commit, none when it does not.
//
// The stack keeps at most maxSteps steps and maxBytes of kept text; the
// oldest go first. A new step drops the steps that could be redone. The state
// marked clean (the last open or save) is tracked through undo and redo.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "core/record_table.h"
#include "core/table_change.h"

namespace radexo {

// Rows packed into one buffer. A row is its three cells, each a length and
// its bytes; a length is seven bits a byte, low bits first, the high bit set
// on all but the last byte. The first cell's length is written doubled, and
// an odd number in its place stands for a run of blank rows instead: 2k - 1
// for k of them. A clear of a million rows of which a few hold text keeps
// those few and the runs between them.
class PackedRows {
public:
    Whole count() const { return count_; }
    size_t bytes() const { return bytes_.size(); }
    // The packed bytes, as the recovery journal writes them.
    std::string_view data() const { return bytes_; }

    // Rows first..last of the table (none when last < first).
    void appendRows(const RecordTable& table, Whole first, Whole last);
    void append(const PackedRows& more);
    // Drops the first `rows` rows.
    void dropFront(Whole rows);
    void clear();

    // Reads the cells in order, row by row.
    class Reader {
    public:
        explicit Reader(const PackedRows& rows) : at_(rows.bytes_.data()) {}
        std::string_view next();
        // At the start of a row in a run of blank rows: the rest of the run,
        // passed over; otherwise 0.
        Whole takeBlankRun();

    private:
        friend class PackedRows;
        const char* at_;
        int cell_ = 0;      // the cell of the row to read next
        Whole blanks_ = 0;  // blank rows left of the run being read
    };

private:
    std::string bytes_;
    Whole count_ = 0;
};

class TableHistory {
public:
    static constexpr size_t kMaxSteps = 100;
    static constexpr size_t kMaxBytes = size_t{256} << 20;

    // Attaches itself to `table`, taking the table as it is as its start.
    explicit TableHistory(RecordTable& table, size_t maxSteps = kMaxSteps,
                          size_t maxBytes = kMaxBytes);
    ~TableHistory();
    TableHistory(const TableHistory&) = delete;
    TableHistory& operator=(const TableHistory&) = delete;

    // Closes the change made since the last commit. True when it became a
    // step. `windowToTable`: undoing or redoing the step lays the window out
    // around the table again, as the command did.
    bool Commit(bool windowToTable = false);
    // Takes the table as it now is as the start of the next change, without
    // a step (a change nobody takes back). When rows were touched since the
    // last commit, the steps no longer fit the table and are all dropped.
    void Rebase();
    // Drops every step.
    void Clear();

    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ < steps_.size(); }
    size_t undoCount() const { return position_; }
    // Bytes of text the steps keep.
    size_t storedBytes() const { return storedBytes_; }

    // Commits what is pending, then undoes or redoes one step: what changed,
    // for the window's refresh; nothing when there is no step. The current
    // row goes to the first row the step touched.
    std::optional<TableChange> Undo();
    std::optional<TableChange> Redo();

    // The table as it now is is what its file holds (commits what is pending).
    void MarkClean();
    // Whether the table is back at the state last marked clean.
    bool isClean() const { return clean_ == static_cast<std::ptrdiff_t>(position_); }

private:
    friend class RecordTable;

    struct Step {
        bool hasRows = false;
        Whole first = 1;
        Whole count = 0;  // rows the table holds from `first` for this step
        PackedRows rows;  // the rows of the other side
        std::optional<TableFormat> format;
        std::optional<std::string> title;
        std::optional<std::string> introLine;
        bool windowToTable = false;
        size_t bytes() const;
    };

    void rowsWillChange(Whole first, Whole last);
    Whole windowCount() const { return oldCount_ + table_.rowCount() - startRows_; }
    // Drops the rows at the window's start that did not change; false when
    // no row changed at all.
    bool trimWindow();
    void restart();
    TableChange swap(Step& step);
    void spliceRows(Whole first, Whole count, const PackedRows& rows);
    void keepWithinBounds();

    RecordTable& table_;
    size_t maxSteps_;
    size_t maxBytes_;
    std::deque<Step> steps_;
    size_t position_ = 0;  // steps done; steps_[position_..] can be redone
    std::ptrdiff_t clean_ = 0;
    size_t storedBytes_ = 0;
    bool replaying_ = false;

    // The change being made: rows first_.. stand where oldCount_ rows, kept
    // in window_, stood when the table had startRows_ rows.
    bool active_ = false;
    Whole first_ = 1;
    Whole oldCount_ = 0;
    Whole startRows_ = 0;
    PackedRows window_;
    TableFormat startFormat_;
    std::string startTitle_;
    std::string startIntroLine_;
};

}  // namespace radexo
