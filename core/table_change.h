// What one command changed in a recorder's table, and what every recorder
// dialog's confirmation comes to.
//
// Every change of a recorder's table (a typed cell, a menu command, a dialog,
// a file) is described by one TableChange, and the window refreshes from it
// alone: the rows whose cells changed, a block of rows inserted or removed,
// all rows replaced, the format, the window laid out around the table, the
// title and introduction.
//
// The four dialog families (row ranges, batch fills, format, file properties)
// answer a confirmation with one DialogOutcome: a warning (nothing changed),
// a number error (what `change` names may have changed, nothing after it), or
// the change made.
#pragma once

#include <optional>
#include <string>

#include "core/number_text.h"

namespace radexo {

// A contiguous range of data rows, first..last inclusive (1-based). Empty when
// last < first.
struct RowRange {
    Whole first = 1;
    Whole last = 0;
    bool empty() const { return last < first; }
    Whole size() const { return empty() ? 0 : last - first + 1; }
    bool operator==(const RowRange&) const = default;
};

struct TableChange {
    // Rows whose data cells changed, numbered as after the change.
    RowRange cells;
    // A block of blank rows inserted (numbered as after) or rows removed
    // (numbered as before); at most one of the two.
    RowRange inserted;
    RowRange removed;
    // Every row may have changed, and their number too.
    bool allRows = false;
    // Row height, column widths or table size.
    bool format = false;
    // The window takes the size of the table again and is centred.
    bool windowToTable = false;
    // Title or introduction.
    bool texts = false;

    bool empty() const {
        return cells.empty() && inserted.empty() && removed.empty() && !allRows && !format &&
               !windowToTable && !texts;
    }
    bool rowCountChanged() const { return allRows || !inserted.empty() || !removed.empty(); }
    bool operator==(const TableChange&) const = default;

    static TableChange Cells(RowRange rows) {
        TableChange c;
        c.cells = rows;
        return c;
    }
    static TableChange Inserted(RowRange rows) {
        TableChange c;
        c.inserted = rows;
        return c;
    }
    static TableChange Removed(RowRange rows) {
        TableChange c;
        c.removed = rows;
        return c;
    }
    static TableChange AllRows() {
        TableChange c;
        c.allRows = true;
        return c;
    }
    static TableChange Format() {
        TableChange c;
        c.format = true;
        return c;
    }
    static TableChange Texts() {
        TableChange c;
        c.texts = true;
        return c;
    }
};

struct DialogOutcome {
    // A check refused the command: nothing changed; the dialog stays shown.
    std::optional<std::string> warning;
    // A number error ended the command (its message).
    std::optional<std::string> error;
    // What changed, also when an error ended the command part way.
    TableChange change;

    bool succeeded() const { return !warning && !error; }

    static DialogOutcome Warning(std::string text) {
        DialogOutcome o;
        o.warning = std::move(text);
        return o;
    }
    static DialogOutcome Error(std::string text, TableChange changed = {}) {
        DialogOutcome o;
        o.error = std::move(text);
        o.change = changed;
        return o;
    }
    static DialogOutcome Done(TableChange changed = {}) {
        DialogOutcome o;
        o.change = changed;
        return o;
    }
};

}  // namespace radexo
