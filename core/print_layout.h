// Where printed things go on paper: which rows of a recorder table and which
// lines of the approximation memo fall on which page, and how many pages
// there are. Everything here is arithmetic on heights that the windows
// measure (in any one unit, whole numbers so that a page holds exactly what
// the numbers say); the windows then paint each page from its share alone,
// so a page costs the same whether it is the first or the two-thousandth.
//
// A table page is: the title and introduction (first page only), the header
// row (every page), then as many rows as fit. When the title leaves no room
// for the header and one row, it stands on page(s) of its own and the rows
// start on the next page. A page always takes at least one row, so a row
// taller than a page is still printed (cut at the page's foot), never lost.
//
// Across a table page, the columns are fitted to their widest cells so that
// no number is ever cut: the columns that need less give up room first, then
// the font shrinks (down to a readable least size), and only then do the
// cells break onto more lines, every row taking as many as the widest cell.
//
// A memo page is a run of printed lines: each memo line becomes one or more
// printed lines (broken at the page width, and at its own line feeds), and
// pages are filled line after line, a memo line that does not fit carrying
// on at the top of the next page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace radexo {

// The heights of a table page's parts.
struct TablePageHeights {
    std::int64_t page = 0;    // the room on a page for title, header and rows
    std::int64_t title = 0;   // title and introduction, first page only
    std::int64_t header = 0;  // the header row, on every page
    std::int64_t row = 0;     // every data row
};

// Data rows first..last (numbered from 1); empty when last < first.
struct PageRows {
    std::int64_t first = 1;
    std::int64_t last = 0;
    bool empty() const { return last < first; }
    std::int64_t size() const { return empty() ? 0 : last - first + 1; }
    bool operator==(const PageRows&) const = default;
};

class TablePagination {
public:
    // Heights below 1 count as 1; a table of no rows still gets a page with
    // its title and header.
    TablePagination(std::int64_t rowCount, const TablePageHeights& heights);

    std::int64_t pageCount() const { return pageCount_; }
    // Pages (from 0) that hold only the title: none when it shares the
    // first page with rows.
    std::int64_t titleOnlyPages() const { return titleOnlyPages_; }
    // Whether the title (or a part of it) is on `page`: the title's own
    // pages, or the first page when the rows share it.
    bool hasTitle(std::int64_t page) const;
    // Where on a title-only page the title's part starts (page × page height).
    std::int64_t titleOffset(std::int64_t page) const;
    // Whether the header row and rows go on `page`.
    bool hasRows(std::int64_t page) const { return page >= titleOnlyPages_ && page < pageCount_; }
    // The rows on `page` (from 0); empty outside the table's pages.
    PageRows rowsOn(std::int64_t page) const;
    // The top of the header row on `page`: below the title on the first
    // page of rows when they share it, at the top otherwise.
    std::int64_t headerTop(std::int64_t page) const;
    // The page a data row (from 1) goes on.
    std::int64_t pageOfRow(std::int64_t row) const;

    std::int64_t rowsPerPage() const { return rowsPerPage_; }

private:
    std::int64_t rowCount_;
    TablePageHeights heights_;
    std::int64_t titleOnlyPages_ = 0;
    std::int64_t firstRows_ = 0;    // rows on the first page of rows
    std::int64_t rowsPerPage_ = 1;  // rows on every later page
    std::int64_t pageCount_ = 1;
};

// A place in the memo: a memo line (from 0) and a printed line within it.
struct MemoPlace {
    std::size_t line = 0;
    std::int64_t part = 0;
    bool operator==(const MemoPlace&) const = default;
};

class MemoPagination {
public:
    // `printedLines[i]`: how many printed lines memo line i takes (below 1
    // counts as 1: an empty line still takes its place); `linesPerPage`
    // below 1 counts as 1. An empty memo prints one empty page.
    MemoPagination(const std::vector<std::int64_t>& printedLines, std::int64_t linesPerPage);

    std::int64_t pageCount() const { return pageCount_; }
    std::int64_t printedLineCount() const { return total_; }
    // Where `page` starts: its first memo line and the printed line within
    // it. A page past the last starts at the end (line = memo line count).
    MemoPlace pageStart(std::int64_t page) const;
    // How many printed lines `page` holds.
    std::int64_t linesOn(std::int64_t page) const;

private:
    // ends_[i]: printed lines of memo lines 0..i together.
    std::vector<std::int64_t> ends_;
    std::int64_t linesPerPage_;
    std::int64_t total_ = 0;
    std::int64_t pageCount_ = 1;
};

// A column to fit, measured at the full font size: what the grid gives it
// (its share of the page), the advance of its widest cell's text, and of its
// widest character (the room a line may leave unused where it breaks).
struct ColumnNeed {
    std::int64_t share = 1;
    std::int64_t text = 0;
    std::int64_t widestChar = 0;
};

struct ColumnFitRules {
    std::int64_t width = 1;     // room across the page
    std::int64_t padding = 0;   // room a cell keeps beside its text (both sides)
    double leastScale = 1;      // the smallest font, as a share of the full size
    std::int64_t maxLines = 1;  // the most lines a row may take (a page's worth)
};

struct ColumnFit {
    std::vector<std::int64_t> widths;  // together the page's width
    double scale = 1;                  // the font's share of its full size
    std::int64_t lines = 1;            // printed lines of every row
    // Whether every cell fits whole; false only when even the most lines
    // at the smallest font cannot hold the widest cell.
    bool whole = true;
};

// The columns' widths, the font's scale and the lines a row takes, so that
// every column holds its widest cell: widths in proportion to the shares
// where that leaves each column room for its cell, otherwise each column
// that needs more gets what it needs and the others share what is left.
ColumnFit FitColumns(const std::vector<ColumnNeed>& columns, const ColumnFitRules& rules);

// Where a cell's text breaks into lines of at most `width`: the indices (into
// `advances`, one per character) at which each line starts, the first being
// 0. A character wider than the line stands on a line of its own; a
// character of no advance (the second half of a pair) never starts a line.
std::vector<std::size_t> BreakLines(const std::vector<std::int64_t>& advances, std::int64_t width);

}  // namespace radexo
