/*
 * Records undo steps for a RecordTable by keeping, for each change, the old rows of the touched
 * span packed into one varint buffer (PackedRows), and taking them back by swapping sides. The
 * table reports each coming overwrite through rowsWillChange, which grows one window of original
 * rows. Commit turns the window, plus any changed format, title or introduction line, into a Step
 * on a bounded deque. Undo and Redo first commit pending work, then swap a step with the table, so
 * afterwards the step holds the side just replaced. restart follows every commit or swap, so the
 * next window starts from the table as it now stands.
 */
#include "core/table_history.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace radexo {

namespace {

// Writes n seven bits at a time, low bits first, with the high bit set on every byte but the last:
// 300 becomes 0xAC then 0x02. Returns the byte after the last one written, and the caller must
// have room for at most ten bytes.
char* PutLength(char* out, size_t n) {
    while (n >= 0x80) {
        *out++ = static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    *out++ = static_cast<char>(n);
    return out;
}

// Reverses PutLength and moves `at` past the bytes it reads. There is no bound check, so the
// buffer must hold a complete length.
size_t GetLength(const char*& at) {
    size_t n = 0;
    int shift = 0;
    unsigned char byte;
    do {
        byte = static_cast<unsigned char>(*at++);
        n |= size_t{byte & 0x7Fu} << shift;
        shift += 7;
    } while (byte & 0x80);
    return n;
}

// Counts the bytes PutLength would write: 127 takes 1, 128 takes 2.
size_t LengthBytes(size_t n) {
    size_t bytes = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++bytes;
    }
    return bytes;
}

bool IsBlank(const RecordTable::Row& row) {
    return row[0].empty() && row[1].empty() && row[2].empty();
}

// Must match PutRow byte for byte, because appendRows sizes the buffer from this before writing in
// place.
size_t RowBytes(const RecordTable::Row& row) {
    return LengthBytes(2 * row[0].size()) + row[0].size() + LengthBytes(row[1].size()) +
           row[1].size() + LengthBytes(row[2].size()) + row[2].size();
}

// The first cell's length is doubled so it is even, which tells a text row apart from an odd
// blank-run marker.
char* PutRow(char* out, const RecordTable::Row& row) {
    out = PutLength(out, 2 * row[0].size());
    for (size_t c = 0; c < 3; ++c) {
        if (c > 0)
            out = PutLength(out, row[c].size());
        std::memcpy(out, row[c].data(), row[c].size());
        out += row[c].size();
    }
    return out;
}

// What the window refreshes after rows first..first+before-1 became
// first..first+after-1.
TableChange SpliceChange(Whole first, Whole before, Whole after) {
    TableChange change;
    // Example: first 10, before 3, after 5 gives cells 10..12 and inserted 13..14. With before 5
    // and after 3 it gives cells 10..12 and removed 13..14.
    const Whole same = std::min(before, after);
    if (same > 0)
        change.cells = {first, first + same - 1};
    if (after > before)
        change.inserted = {first + before, first + after - 1};
    else if (before > after)
        change.removed = {first + after, first + before - 1};
    return change;
}

}  // namespace

// ---- packed rows ------------------------------------------------------------------

void PackedRows::appendRows(const RecordTable& table, Whole first, Whole last) {
    if (last < first)
        return;
    // Measured first, then written in place: one allocation, whatever the
    // rows. While few rows hold text, the measuring pass notes them, and the
    // writing pass visits those alone.
    const size_t fewRows = static_cast<size_t>(last - first + 1) / 8 + 16;
    // filled lists the rows holding text only while their count stays within fewRows (116 for 800
    // rows). Past that the list is emptied and the write pass scans every row again.
    std::vector<Whole> filled;
    bool few = true;
    size_t size = 0;
    Whole run = 0;
    for (Whole r = first; r <= last; ++r) {
        const RecordTable::Row& row = table.row(r);
        if (IsBlank(row)) {
            ++run;
            continue;
        }
        // A run of k blank rows costs the length bytes of 2k - 1, as putRun writes it.
        if (run > 0)
            size += LengthBytes(2 * static_cast<size_t>(run) - 1);
        run = 0;
        size += RowBytes(row);
        if (few && filled.size() < fewRows) {
            filled.push_back(r);
        } else if (few) {
            few = false;
            filled = {};
        }
    }
    if (run > 0)
        size += LengthBytes(2 * static_cast<size_t>(run) - 1);
    // The new bytes go after any already held, so appendRows can extend a window.
    const size_t at = bytes_.size();
    bytes_.resize(at + size);
    char* out = bytes_.data() + at;
    auto putRun = [&out](Whole blanks) {
        if (blanks > 0)
            out = PutLength(out, 2 * static_cast<size_t>(blanks) - 1);
    };
    if (few) {
        Whole after = first;  // the first row not written yet
        for (Whole r : filled) {
            // The gap since the last written row is the blank run before r. It is 0 for adjacent
            // rows, which writes nothing.
            putRun(r - after);
            out = PutRow(out, table.row(r));
            after = r + 1;
        }
        putRun(last + 1 - after);
    } else {
        run = 0;
        for (Whole r = first; r <= last; ++r) {
            const RecordTable::Row& row = table.row(r);
            if (IsBlank(row)) {
                ++run;
                continue;
            }
            putRun(run);
            run = 0;
            out = PutRow(out, row);
        }
        putRun(run);
    }
    // Blank rows count too: every row of first..last is written either as text or inside a run.
    count_ += last - first + 1;
}

void PackedRows::append(const PackedRows& more) {
    // Concatenation works because every row and run is self-delimiting. A run ending this buffer
    // and one starting `more` stay two runs.
    bytes_.append(more.bytes_);
    count_ += more.count_;
}

void PackedRows::dropFront(Whole rows) {
    // Three next() calls pass one row. Stopping inside a blank run leaves at_ past the run's
    // marker and blanks_ holding what is left of it.
    Reader reader(*this);
    for (Whole i = 0; i < 3 * rows; ++i)
        reader.next();
    // Within a run of blank rows, what is left of it stands as a run of its own.
    char head[10];
    // Example: a run of 5 with 2 rows dropped leaves blanks_ at 3 after six calls, so the head
    // holds 5, which is 2*3 - 1.
    const size_t headBytes =
        reader.blanks_ > 0
            ? static_cast<size_t>(PutLength(head, 2 * static_cast<size_t>(reader.blanks_) - 1) -
                                  head)
            : 0;
    std::string rest(head, headBytes);
    rest.append(reader.at_, static_cast<size_t>(bytes_.data() + bytes_.size() - reader.at_));
    bytes_ = std::move(rest);
    count_ -= rows;
}

void PackedRows::clear() {
    bytes_.clear();
    // Releases the capacity, so an emptied window does not keep the memory of a large change.
    bytes_.shrink_to_fit();
    count_ = 0;
}

Whole PackedRows::Reader::takeBlankRun() {
    // A run can only begin at a row's start.
    if (cell_ != 0)
        return 0;
    if (blanks_ == 0) {
        const char* at = at_;
        // Peeks with a copy of at_, so an even text length is left for next() to read. Marker 9
        // gives (9 + 1) / 2 = 5 rows.
        const size_t first = GetLength(at);
        if (first % 2 == 0)
            return 0;
        at_ = at;
        return static_cast<Whole>((first + 1) / 2);
    }
    // A run already entered through next() gives what is left of it.
    return std::exchange(blanks_, 0);
}

std::string_view PackedRows::Reader::next() {
    std::string_view text;
    // At a row's start with no run pending, the first length decides. An odd one starts a run
    // whose cells all read empty without consuming bytes; an even one is the first cell's text,
    // half that long.
    if (cell_ == 0 && blanks_ == 0) {
        const size_t first = GetLength(at_);
        if (first % 2 == 1) {
            blanks_ = static_cast<Whole>((first + 1) / 2);
        } else {
            text = std::string_view(at_, first / 2);
            at_ += first / 2;
        }
    } else if (blanks_ == 0) {
        const size_t n = GetLength(at_);
        text = std::string_view(at_, n);
        at_ += n;
    }
    // blanks_ drops once per row, after its third cell, so a run of k yields 3k empty cells.
    if (++cell_ == 3) {
        cell_ = 0;
        if (blanks_ > 0)
            --blanks_;
    }
    return text;
}

// ---- the history ------------------------------------------------------------------

size_t TableHistory::Step::bytes() const {
    // The format is not counted, so storedBytes_ and maxBytes_ cover text only.
    return rows.bytes() + (title ? title->size() : 0) + (introLine ? introLine->size() : 0);
}

TableHistory::TableHistory(RecordTable& table, size_t maxSteps, size_t maxBytes)
    : table_(table), maxSteps_(maxSteps), maxBytes_(maxBytes) {
    // Registering is what lets the table reach rowsWillChange.
    table_.history_.history = this;
    restart();
}

TableHistory::~TableHistory() {
    // Clears the link only if no other history has taken the table since.
    if (table_.history_.history == this)
        table_.history_.history = nullptr;
}

void TableHistory::restart() {
    active_ = false;
    oldCount_ = 0;
    window_.clear();
    startRows_ = table_.rowCount();
    startFormat_ = table_.format();
    startTitle_ = table_.title();
    startIntroLine_ = table_.introLine();
}

void TableHistory::rowsWillChange(Whole first, Whole last) {
    // swap and spliceRows change the table themselves; without this check a replay would open a
    // window.
    if (replaying_)
        return;
    if (!active_) {
        active_ = true;
        first_ = first;
        startRows_ = table_.rowCount();
        window_.appendRows(table_, first, last);
        // The max guards last < first, for which appendRows wrote nothing.
        oldCount_ = std::max<Whole>(0, last - first + 1);
        return;
    }
    if (first < first_) {
        // Rows before the window are as they were; the window grows down at
        // least by its own size, so a command walking up the table keeps
        // each row once.
        const Whole from =
            std::max<Whole>(1, std::min(first, first_ - std::max<Whole>(oldCount_, 1)));
        // Example: with the window at 100 keeping 10 rows, a touch at 99 gives from = min(99, 90)
        // = 90, so rows 90..99 are packed ahead of the window.
        PackedRows front;
        front.appendRows(table_, from, first_ - 1);
        front.append(window_);
        window_ = std::move(front);
        oldCount_ += first_ - from;
        first_ = from;
    }
    // Rows past the window's end still hold their original text, only shifted by inserts, so
    // appending them from the table keeps the old side whole.
    const Whole end = first_ + windowCount() - 1;
    if (last > end) {
        window_.appendRows(table_, end + 1, last);
        oldCount_ += last - end;
    }
}

bool TableHistory::trimWindow() {
    // Rows at the window's start that read as they did (a recompute writes
    // the result it found before) are no part of the step.
    const Whole both = std::min(oldCount_, windowCount());
    PackedRows::Reader old(window_);
    Whole same = 0;
    // The loop stops at the first row that differs, so only a leading unchanged stretch is
    // trimmed, never rows at the end.
    for (; same < both; ++same) {
        bool equal = true;
        for (const std::string& cell : table_.row(first_ + same))
            equal = old.next() == cell && equal;
        if (!equal)
            break;
    }
    // Nothing changed when every old row reads the same and the row count is as before.
    if (same == oldCount_ && same == windowCount())
        return false;
    if (same > 0) {
        window_.dropFront(same);
        first_ += same;
        oldCount_ -= same;
    }
    return true;
}

bool TableHistory::Commit(bool windowToTable) {
    Step step;
    // A window whose rows all read as they did gives the step no row part.
    step.hasRows = active_ && trimWindow();
    if (table_.format() != startFormat_)
        step.format = startFormat_;
    if (table_.title() != startTitle_)
        step.title = std::move(startTitle_);
    if (table_.introLine() != startIntroLine_)
        step.introLine = std::move(startIntroLine_);
    if (!step.hasRows && !step.format && !step.title && !step.introLine) {
        restart();
        return false;
    }
    if (step.hasRows) {
        step.first = first_;
        step.count = windowCount();
        step.rows = std::move(window_);
    }
    step.windowToTable = windowToTable;
    // A new step: what could be redone is gone, and so is a clean state in it.
    while (steps_.size() > position_) {
        storedBytes_ -= steps_.back().bytes();
        steps_.pop_back();
    }
    // The clean state sat in a dropped redo step, so no undo or redo can reach it any more.
    if (clean_ > static_cast<std::ptrdiff_t>(position_))
        clean_ = -1;
    storedBytes_ += step.bytes();
    steps_.push_back(std::move(step));
    ++position_;
    // Bounds are checked after the push, so the new step counts toward them.
    keepWithinBounds();
    restart();
    return true;
}

void TableHistory::keepWithinBounds() {
    while (!steps_.empty() && (steps_.size() > maxSteps_ || storedBytes_ > maxBytes_)) {
        if (position_ == 0) {
            // Only steps to redo are left, and they go in order or not at all.
            steps_.clear();
            storedBytes_ = 0;
            // A clean_ of 0 is the current state and stays reachable; any later one is gone.
            if (clean_ > 0)
                clean_ = -1;
            return;
        }
        // Dropping the oldest step shifts every index down by one. A clean_ of 0 becomes -1,
        // because its state is lost.
        storedBytes_ -= steps_.front().bytes();
        steps_.pop_front();
        --position_;
        if (clean_ >= 0)
            --clean_;
    }
}

void TableHistory::Rebase() {
    // Rows touched since the last commit mean the steps' row numbers no longer match the table.
    if (active_)
        Clear();
    restart();
}

void TableHistory::Clear() {
    // The current state becomes position 0, and stays clean only if it was clean.
    clean_ = isClean() ? 0 : -1;
    steps_.clear();
    position_ = 0;
    storedBytes_ = 0;
}

void TableHistory::MarkClean() {
    // Commits first, so position_ names the state being marked.
    Commit();
    clean_ = static_cast<std::ptrdiff_t>(position_);
}

std::optional<TableChange> TableHistory::Undo() {
    // A pending edit becomes a step first, so undo takes it back rather than the step before it.
    Commit();
    if (!canUndo())
        return std::nullopt;
    --position_;
    TableChange change = swap(steps_[position_]);
    // swap can change a step's size, so the bounds are checked again.
    keepWithinBounds();
    return change;
}

std::optional<TableChange> TableHistory::Redo() {
    Commit();
    if (!canRedo())
        return std::nullopt;
    TableChange change = swap(steps_[position_]);
    ++position_;
    keepWithinBounds();
    return change;
}

TableChange TableHistory::swap(Step& step) {
    // The step leaves the total here and comes back at its new size, since the side it holds
    // changes.
    storedBytes_ -= step.bytes();
    replaying_ = true;
    TableChange change;
    if (step.hasRows) {
        const Whole before = step.count;
        const Whole after = step.rows.count();
        PackedRows now;
        // The table's current side is packed before the splice and becomes the step's side.
        // Example: count 2 with 5 kept rows packs 2 rows, inserts 3, and leaves count 5.
        now.appendRows(table_, step.first, step.first + before - 1);
        spliceRows(step.first, before, step.rows);
        step.rows = std::move(now);
        step.count = after;
        change = SpliceChange(step.first, before, after);
        table_.setCurrentRow(step.first);
    }
    if (step.format) {
        const TableFormat now = table_.format();
        table_.applyFormat(*step.format);
        step.format = now;
        change.format = true;
    }
    if (step.title) {
        std::swap(table_.title_, *step.title);
        change.texts = true;
    }
    if (step.introLine) {
        std::swap(table_.introLine_, *step.introLine);
        change.texts = true;
    }
    change.windowToTable = step.windowToTable;
    replaying_ = false;
    storedBytes_ += step.bytes();
    // The replayed state becomes the start of the next change.
    restart();
    return change;
}

void TableHistory::spliceRows(Whole first, Whole count, const PackedRows& rows) {
    // Works on rows_ directly rather than through the table's change notices.
    std::vector<RecordTable::Row>& table = table_.rows_;
    const auto at = table.begin() + (first - 1);
    const Whole wanted = rows.count();
    // The span is first resized to the kept count, with new rows blank, then filled in order.
    if (wanted > count)
        table.insert(at + count, static_cast<size_t>(wanted - count), RecordTable::Row{});
    else if (wanted < count)
        table.erase(at + wanted, at + count);
    PackedRows::Reader reader(rows);
    for (Whole i = 0; i < wanted;) {
        // A blank run clears whole rows without calling next(); every other row takes three cells.
        if (const Whole blanks = reader.takeBlankRun()) {
            for (Whole end = i + blanks; i < end; ++i)
                for (std::string& cell : table[static_cast<size_t>(first - 1 + i)])
                    cell.clear();
            continue;
        }
        for (std::string& cell : table[static_cast<size_t>(first - 1 + i)])
            cell.assign(reader.next());
        ++i;
    }
    table_.releaseSpareRows();
}

}  // namespace radexo
