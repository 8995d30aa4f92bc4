#include "core/print_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace radexo {
namespace {

// A page of 100 with a header of 10 and rows of 10 holds 9 rows, or 7 below
// a title of 20.
constexpr TablePageHeights kPage{100, 20, 10, 10};

struct TableCase {
    std::string name;
    std::int64_t rows;
    TablePageHeights heights;
    std::int64_t pages;
    std::int64_t titleOnlyPages;
    // The rows of the first page that holds rows, and of the last page.
    PageRows firstRowsPage;
    PageRows lastPage;
};

const std::vector<TableCase> kTableCases = {
    {"no rows: the title and header alone", 0, kPage, 1, 0, {1, 0}, {1, 0}},
    {"one row", 1, kPage, 1, 0, {1, 1}, {1, 1}},
    {"exactly one page", 7, kPage, 1, 0, {1, 7}, {1, 7}},
    {"one row over", 8, kPage, 2, 0, {1, 7}, {8, 8}},
    {"second page exactly full", 16, kPage, 2, 0, {1, 7}, {8, 16}},
    {"one row over two pages", 17, kPage, 3, 0, {1, 7}, {17, 17}},
    {"100,000 rows", 100'000, kPage, 11'112, 0, {1, 7}, {99'998, 100'000}},
    {"no title", 9, {100, 0, 10, 10}, 1, 0, {1, 9}, {1, 9}},
    {"a title that just leaves one row", 3, {100, 80, 10, 10}, 2, 0, {1, 1}, {2, 3}},
    {"a title that leaves no row stands alone", 3, {100, 81, 10, 10}, 2, 1, {1, 3}, {1, 3}},
    {"a title longer than two pages", 10, {100, 250, 10, 10}, 5, 3, {1, 9}, {10, 10}},
    {"a row taller than the page still prints", 3, {100, 0, 10, 500}, 3, 0, {1, 1}, {3, 3}},
    {"a header taller than the page", 2, {100, 0, 150, 10}, 2, 0, {1, 1}, {2, 2}},
    {"zero heights count as one", 5, {0, 0, 0, 0}, 5, 0, {1, 1}, {5, 5}},
};

TEST(TablePagination, RowsFallOnPages) {
    for (const TableCase& c : kTableCases) {
        SCOPED_TRACE(c.name);
        const TablePagination layout(c.rows, c.heights);
        ASSERT_EQ(layout.pageCount(), c.pages);
        EXPECT_EQ(layout.titleOnlyPages(), c.titleOnlyPages);
        EXPECT_EQ(layout.rowsOn(c.titleOnlyPages), c.firstRowsPage);
        EXPECT_EQ(layout.rowsOn(c.pages - 1), c.lastPage);
        EXPECT_TRUE(layout.rowsOn(c.pages).empty());
        EXPECT_TRUE(layout.rowsOn(-1).empty());
        // Every row is on exactly one page, in order, and pageOfRow finds it.
        std::int64_t next = 1;
        for (std::int64_t page = 0; page < c.pages && c.rows <= 1000; ++page) {
            EXPECT_EQ(layout.hasTitle(page), page == 0 || page < c.titleOnlyPages) << page;
            const PageRows rows = layout.rowsOn(page);
            if (rows.empty())
                continue;
            EXPECT_EQ(rows.first, next) << page;
            for (std::int64_t row = rows.first; row <= rows.last; ++row)
                EXPECT_EQ(layout.pageOfRow(row), page) << row;
            next = rows.last + 1;
        }
        if (c.rows <= 1000) {
            EXPECT_EQ(next, c.rows + 1);
        }
        EXPECT_EQ(layout.pageOfRow(c.rows > 0 ? c.rows : 1), c.pages - 1);
    }
}

TEST(TablePagination, TheHeaderSitsBelowTheTitleOnlyWhereTheyShareAPage) {
    const TablePagination shared(20, kPage);
    EXPECT_EQ(shared.headerTop(0), 20);
    EXPECT_EQ(shared.headerTop(1), 0);
    const TablePagination alone(20, {100, 250, 10, 10});
    EXPECT_EQ(alone.headerTop(3), 0);
    // The title's parts follow each other down its pages.
    EXPECT_EQ(alone.titleOffset(0), 0);
    EXPECT_EQ(alone.titleOffset(2), 200);
    EXPECT_FALSE(alone.hasRows(2));
    EXPECT_TRUE(alone.hasRows(3));
}

struct MemoCase {
    std::string name;
    std::vector<std::int64_t> printedLines;
    std::int64_t linesPerPage;
    std::int64_t pages;
    // Where each page starts, and how many printed lines each holds.
    std::vector<MemoPlace> starts;
    std::vector<std::int64_t> lines;
};

const std::vector<MemoCase> kMemoCases = {
    {"empty memo: one empty page", {}, 5, 1, {{0, 0}}, {0}},
    {"exactly one page", {1, 1, 1, 1, 1}, 5, 1, {{0, 0}}, {5}},
    {"one line over", {1, 1, 1, 1, 1, 1}, 5, 2, {{0, 0}, {5, 0}}, {5, 1}},
    {"a broken line carries on over the page's foot", {1, 1, 1, 4}, 5, 2, {{0, 0}, {3, 2}}, {5, 2}},
    {"a line longer than two pages", {12, 1}, 5, 3, {{0, 0}, {0, 5}, {0, 10}}, {5, 5, 3}},
    {"empty lines still take their place", {0, 0, 0}, 2, 2, {{0, 0}, {2, 0}}, {2, 1}},
    {"a page of no room holds one line", {1, 1}, 0, 2, {{0, 0}, {1, 0}}, {1, 1}},
};

TEST(MemoPagination, PrintedLinesFlowOverPages) {
    for (const MemoCase& c : kMemoCases) {
        SCOPED_TRACE(c.name);
        const MemoPagination layout(c.printedLines, c.linesPerPage);
        ASSERT_EQ(layout.pageCount(), c.pages);
        std::int64_t sum = 0;
        for (std::int64_t page = 0; page < c.pages; ++page) {
            EXPECT_EQ(layout.pageStart(page), c.starts[static_cast<size_t>(page)]) << page;
            EXPECT_EQ(layout.linesOn(page), c.lines[static_cast<size_t>(page)]) << page;
            sum += layout.linesOn(page);
        }
        // Nothing is lost and nothing printed twice.
        EXPECT_EQ(sum, layout.printedLineCount());
        EXPECT_EQ(layout.pageStart(c.pages), (MemoPlace{c.printedLines.size(), 0}));
        EXPECT_EQ(layout.linesOn(c.pages), 0);
    }
}

TEST(MemoPagination, AMillionLinesFindTheirPageAtOnce) {
    const MemoPagination layout(std::vector<std::int64_t>(1'000'000, 2), 60);
    EXPECT_EQ(layout.pageCount(), (2'000'000 + 59) / 60);
    EXPECT_EQ(layout.pageStart(1), (MemoPlace{30, 0}));
    EXPECT_EQ(layout.pageStart(3), (MemoPlace{90, 0}));
    // 59 printed lines before page 1 of a 59-line page: line 29's second half.
    const MemoPagination odd(std::vector<std::int64_t>(100, 2), 59);
    EXPECT_EQ(odd.pageStart(1), (MemoPlace{29, 1}));
}

// Advances of a proportional sans font at 10 points, in hundredths of a
// point: the widths the page is laid out in.
std::int64_t Advance(char c) {
    switch (c) {
        case '.':
            return 278;
        case '-':
            return 333;
        case '+':
            return 584;
        case 'E':
            return 667;
        default:
            return 556;  // the digits
    }
}

std::vector<std::int64_t> Advances(const std::string& text) {
    std::vector<std::int64_t> advances;
    for (const char c : text)
        advances.push_back(Advance(c));
    return advances;
}

std::int64_t Width(const std::string& text) {
    const std::vector<std::int64_t> a = Advances(text);
    return std::accumulate(a.begin(), a.end(), std::int64_t{0});
}

// An A4 page less 15 mm margins, cells padded 3 points each side, the font no
// smaller than 7 of its 10 points, at most 40 lines a row.
constexpr ColumnFitRules kA4{51'024, 600, 0.7, 40};
// The grid's default widths: number, base, exponent, result.
const std::vector<std::int64_t> kGridWidths{30, 120, 120, 180};

struct FitCase {
    std::string name;
    std::vector<std::int64_t> grid;
    // The widest cell of each column among the rows printed.
    std::vector<std::string> widest;
    ColumnFitRules rules;
    // What the fit must come to.
    bool shrinksFont;
    std::int64_t lines;
};

const std::vector<FitCase> kFitCases = {
    {"15-digit results in the default widths",
     kGridWidths,
     {"100000", "35.9546124447353", "-1.23456789012345E-300", "-1.23456789012345E-300"},
     kA4,
     false,
     1},
    {"a narrow result column gives way to the number in it",
     {30, 120, 120, 20},
     {"9", "2", "0.5", "35.9546124447353"},
     kA4,
     false,
     1},
    {"wide numbers in every column shrink the font",
     kGridWidths,
     {"100000", "-1.23456789012345E-300-1.23456789012345E-300", "-1.23456789012345E-300",
      "-1.23456789012345E-300-1.23456789012345E-300"},
     kA4,
     true,
     1},
    {"a number too long for the smallest font breaks onto a second line",
     kGridWidths,
     {"9", std::string(70, '7'), "2", std::string(70, '3')},
     kA4,
     true,
     2},
    {"a page of many lines at the smallest font",
     kGridWidths,
     {"9", std::string(1000, '7'), "2", "1"},
     kA4,
     true,
     9},
};

// Every column's widest cell, broken where the fit says, comes out whole on
// lines that each fit inside the column (less its padding), on no more lines
// than the row has. A smaller font is the full one drawn scaled down, so a
// line at scale s fits a column when its full-size advance fits the
// column's room divided by s.
TEST(FitColumns, EveryCellOfTheRowsPrintedFitsWhole) {
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(c.name);
        std::vector<ColumnNeed> needs;
        for (std::size_t i = 0; i < c.grid.size(); ++i) {
            const std::vector<std::int64_t> a = Advances(c.widest[i]);
            needs.push_back({c.grid[i], Width(c.widest[i]), *std::max_element(a.begin(), a.end())});
        }
        const ColumnFit fit = FitColumns(needs, c.rules);
        EXPECT_TRUE(fit.whole);
        EXPECT_EQ(fit.scale < 1, c.shrinksFont) << fit.scale;
        EXPECT_GE(fit.scale, c.rules.leastScale);
        EXPECT_EQ(fit.lines, c.lines);
        ASSERT_EQ(fit.widths.size(), c.grid.size());
        EXPECT_EQ(std::accumulate(fit.widths.begin(), fit.widths.end(), std::int64_t{0}),
                  c.rules.width);
        for (std::size_t i = 0; i < c.grid.size(); ++i) {
            const auto inside = static_cast<std::int64_t>(
                std::floor(static_cast<double>(fit.widths[i] - c.rules.padding) / fit.scale));
            const std::vector<std::int64_t> a = Advances(c.widest[i]);
            std::vector<std::size_t> starts = BreakLines(a, inside);
            EXPECT_LE(static_cast<std::int64_t>(starts.size()), fit.lines) << c.widest[i];
            starts.push_back(a.size());
            std::string joined;
            for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
                const std::int64_t line = std::accumulate(
                    a.begin() + starts[k], a.begin() + starts[k + 1], std::int64_t{0});
                EXPECT_LE(line, inside) << c.widest[i] << " line " << k;
                joined += c.widest[i].substr(starts[k], starts[k + 1] - starts[k]);
            }
            EXPECT_EQ(joined, c.widest[i]);
        }
    }
}

TEST(FitColumns, ColumnsThatFitKeepTheGridsProportions) {
    // Short cells: the widths are the grid's, spread across the page.
    const std::vector<ColumnNeed> needs{
        {30, 556, 556}, {120, 556, 556}, {120, 556, 556}, {180, 1112, 556}};
    const ColumnFit fit = FitColumns(needs, kA4);
    EXPECT_EQ(fit.scale, 1);
    EXPECT_EQ(fit.lines, 1);
    EXPECT_EQ(fit.widths, (std::vector<std::int64_t>{3401, 13606, 13606, 20411}));
    // A column that needs more takes it from the others, which keep their
    // proportions among themselves.
    const std::vector<ColumnNeed> wide{
        {30, 556, 556}, {120, 556, 556}, {120, 556, 556}, {20, 30'000, 556}};
    const ColumnFit taken = FitColumns(wide, kA4);
    EXPECT_GE(taken.widths[3], 30'600);
    EXPECT_NEAR(static_cast<double>(taken.widths[1]) / taken.widths[0], 4.0, 0.01);
    EXPECT_EQ(taken.widths[1], taken.widths[2]);
}

TEST(FitColumns, ACellBeyondThePagesLinesIsTheOnlyOneNotWhole) {
    const std::vector<ColumnNeed> needs{{30, 556, 556}, {120, 556 * 100'000, 556}};
    const ColumnFit fit = FitColumns(needs, kA4);
    EXPECT_FALSE(fit.whole);
    EXPECT_EQ(fit.lines, kA4.maxLines);
    EXPECT_EQ(fit.scale, kA4.leastScale);
}

TEST(BreakLines, BreaksWhereTheNextCharacterWouldRunOver) {
    EXPECT_EQ(BreakLines({}, 10), (std::vector<std::size_t>{0}));
    EXPECT_EQ(BreakLines({4, 4, 4, 4, 4}, 10), (std::vector<std::size_t>{0, 2, 4}));
    // A character wider than the line stands alone; the second half of a
    // pair stays with the first.
    EXPECT_EQ(BreakLines({4, 15, 4}, 10), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(BreakLines({6, 4, 0, 4}, 10), (std::vector<std::size_t>{0, 3}));
}

}  // namespace
}  // namespace radexo
