// Fuzzes a recorder table's undo and redo: random runs of the recorders'
// operations on a table (typed cells, row commands, the row and fill dialogs,
// pastes, CSV imports, format and texts), closed into steps at random points
// and mixed with undo, redo and saves.
//
// Every state the table was in at a commit that made a step is remembered.
// A commit makes a step exactly when the table differs from the state at the
// last one; undo and redo give back the remembered states exactly (cells,
// row count, format, title and introduction); the clean mark follows the
// state last saved. At the end everything is undone, which gives back the
// first table (or the oldest state kept when steps were dropped), and
// everything redone, which gives back the last.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/batch_fill.h"
#include "core/record_table.h"
#include "core/row_range_dialogs.h"
#include "core/table_history.h"
#include "core/table_text.h"

namespace {

using namespace radexo;

void Check(bool condition) {
    if (!condition)
        std::abort();
}

struct State {
    std::vector<RecordTable::Row> rows;
    TableFormat format;
    std::string title, introLine;
    bool operator==(const State&) const = default;
};

State StateOf(const RecordTable& table) {
    State state;
    for (Whole r = 1; r <= table.rowCount(); ++r)
        state.rows.push_back(table.row(r));
    state.format = table.format();
    state.title = table.title();
    state.introLine = table.introLine();
    return state;
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int below(int n) { return byte() % n; }
    // A cell's text: one of a few that the rules read (or refuse), long ones
    // whose lengths take two and three bytes to keep, or bytes of the input.
    std::string text() {
        static const char* const kTexts[] = {"",  "2",  "-8", "3",   "0",    "abc", "1.5",
                                             "-", "10", "4",  "1E3", "-0.5", "中文"};
        const int pick = below(16);
        if (pick < 13)
            return kTexts[pick];
        if (pick == 13)
            return std::string(70 + below(100), '7');
        if (pick == 14)
            return std::string(9000, 'x');
        const int n = below(8);
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>(byte());
        return s;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// One operation of the recorders on the table, without its commit.
void Operate(RecordTable& table, Input& in) {
    const Whole n = table.rowCount();
    const auto anyRow = [&] { return 1 + in.below(n); };
    switch (in.below(20)) {
        case 0:
        case 1:
        case 2: {  // a typed cell, or one keystroke of it
            const int column = 1 + in.below(3);
            const Whole row = anyRow();
            try {
                table.ApplyEdit(column, row, in.text());
            } catch (const NumberError&) {
            }
            break;
        }
        case 3:
            table.ClearData();
            break;
        case 4:
            table.setCurrentRow(anyRow());
            table.InsertRow();
            break;
        case 5:
            table.setCurrentRow(anyRow());
            table.DeleteRow();
            break;
        case 6:
            table.DeleteAllRows();
            break;
        case 7:
            table.SetDataRowCount(in.below(4) == 0 ? 300 + in.below(100) : 1 + in.below(30));
            break;
        case 8:
            AddRows(table, n, std::to_string(in.below(25)), std::to_string(1 + in.below(n + 1)));
            break;
        case 9: {
            const Whole first = anyRow();
            DeleteRows(table, n, std::to_string(first),
                       std::to_string(first + in.below(n - first + 1)));
            break;
        }
        case 10: {
            const Whole first = anyRow();
            table.RemoveRows(first, first + in.below(n - first + 1));
            break;
        }
        case 11:
            table.InsertBlankRows(1 + in.below(n + 1), in.below(12));
            break;
        case 12: {  // the format: a value of it, or the number column
            try {
                switch (in.below(5)) {
                    case 0:
                        table.setRowHeight(10 + in.below(40));
                        break;
                    case 1:
                        table.setColWidth(in.below(4), 20 + in.below(200));
                        break;
                    case 2:
                        table.HideNumberColumn();
                        break;
                    case 3:
                        table.ShowNumberColumn();
                        break;
                    case 4: {
                        TableFormat format = table.format();
                        format.tableHeight = 100 + in.below(300);
                        table.SetFormatAndRowCount(format, 1 + in.below(40));
                        break;
                    }
                }
            } catch (const TableLimitError&) {
            }
            break;
        }
        case 13:
            if (in.below(2))
                table.setTitle(in.text());
            else
                table.setIntroLine(in.text());
            break;
        case 14: {  // a pasted block
            TextRows rows(static_cast<std::size_t>(in.below(6)));
            for (auto& row : rows) {
                row.resize(static_cast<std::size_t>(1 + in.below(3)));
                for (std::string& field : row)
                    field = in.text();
            }
            PasteRows(table, anyRow(), 1 + in.below(2), rows);
            break;
        }
        case 15: {  // a CSV file: the table's own, or a few rows
            if (in.below(2)) {
                ImportCsv(table, TableAsCsv(table));
            } else {
                std::string csv;
                for (int r = in.below(5); r > 0; --r)
                    csv += in.text() + "," + in.text() + "\n";
                ImportCsv(table, csv);
            }
            break;
        }
        case 16:
        case 17: {  // a fill dialog on the first or second column
            const std::string word(table.headerText(1 + in.below(2)));
            const std::string value = in.text();
            const std::string begin = std::to_string(anyRow());
            const std::string end = std::to_string(anyRow());
            const std::string step = std::to_string(in.below(4));
            FillRequest request{word, n, value, begin, end, in.below(2) ? "+" : "*", step};
            ConfirmFill(in.below(2) ? FillDialog::Constant : FillDialog::Progression, table,
                        request);
            break;
        }
        case 18: {  // rows written directly, as a file's are
            const Whole row = anyRow();
            table.setRow(row, {in.text(), in.text(), in.text()});
            break;
        }
        case 19: {
            std::vector<RecordTable::Row> rows(static_cast<std::size_t>(in.below(4)));
            for (auto& row : rows)
                row = {in.text(), in.text(), ""};
            if (in.below(2))
                table.AppendRows(table.format(), rows);
            else
                table.SetFormatAndRows(table.format(), rows);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    Input in(data, size);
    const std::uint8_t setup = in.byte();
    RecordTable table(setup & 1 ? RecorderKind::Root : RecorderKind::Power);
    table.setRow(1, {"2", "10", "1024"});
    table.setRow(3, {"中文", "x", ""});
    table.setRow(9, {"-8", "3", "-2"});
    // A few steps at most now and then, so the oldest go.
    const std::size_t maxSteps = setup & 2 ? 3 + (setup >> 2) % 8 : TableHistory::kMaxSteps;
    TableHistory history(table, maxSteps);

    // states[k] is the table after k steps of those kept; clean is the state
    // last saved, or none.
    std::deque<State> states{StateOf(table)};
    std::ptrdiff_t clean = 0;
    auto position = [&] { return static_cast<std::ptrdiff_t>(history.undoCount()); };
    // The history dropped its oldest steps: so do the states.
    auto dropFront = [&](std::ptrdiff_t expected) {
        const std::ptrdiff_t dropped = expected - position();
        Check(dropped >= 0 && static_cast<std::size_t>(position()) <= maxSteps);
        for (std::ptrdiff_t i = 0; i < dropped; ++i)
            states.pop_front();
        if (clean >= 0)
            clean = clean - dropped >= 0 ? clean - dropped : -1;
    };
    auto checkAt = [&] {
        const auto at = static_cast<std::size_t>(position());
        Check(at < states.size());
        Check(StateOf(table) == states[at]);
        Check(history.canRedo() == (at + 1 < states.size()));
        Check(history.isClean() == (clean == position()));
    };
    auto commit = [&] {
        const std::ptrdiff_t before = position();
        const State now = StateOf(table);
        const bool changed = now != states[static_cast<std::size_t>(before)];
        const bool step = history.Commit(in.below(2));
        Check(step == changed);
        if (step) {
            states.resize(static_cast<std::size_t>(before) + 1);
            if (clean > before)
                clean = -1;
            states.push_back(now);
            dropFront(before + 1);
        }
        checkAt();
    };

    int operations = 0;
    while (!in.done() && operations < 200) {
        switch (in.below(8)) {
            case 0:
                commit();
                break;
            case 1: {
                commit();
                const std::ptrdiff_t before = position();
                const bool had = history.canUndo();
                Check(history.Undo().has_value() == had);
                if (had)
                    dropFront(before - 1);
                checkAt();
                break;
            }
            case 2: {
                commit();
                const std::ptrdiff_t before = position();
                const bool had = history.canRedo();
                Check(history.Redo().has_value() == had);
                if (had)
                    dropFront(before + 1);
                checkAt();
                break;
            }
            case 3:
                commit();
                history.MarkClean();
                clean = position();
                checkAt();
                break;
            default:
                Operate(table, in);
                ++operations;
                break;
        }
    }
    commit();

    // Everything undone, then everything redone.
    while (history.canUndo()) {
        const std::ptrdiff_t before = position();
        Check(history.Undo().has_value());
        dropFront(before - 1);
        checkAt();
    }
    Check(position() == 0 && StateOf(table) == states.front());
    while (history.canRedo()) {
        const std::ptrdiff_t before = position();
        Check(history.Redo().has_value());
        dropFront(before + 1);
        checkAt();
    }
    Check(static_cast<std::size_t>(position()) == states.size() - 1 &&
          StateOf(table) == states.back());
    return 0;
}
