#include "core/print_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace radexo {

namespace {

std::int64_t AtLeastOne(std::int64_t value) {
    return std::max<std::int64_t>(value, 1);
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return (a + b - 1) / b;
}

}  // namespace

TablePagination::TablePagination(std::int64_t rowCount, const TablePageHeights& heights)
    : rowCount_(std::max<std::int64_t>(rowCount, 0)),
      heights_{AtLeastOne(heights.page), std::max<std::int64_t>(heights.title, 0),
               AtLeastOne(heights.header), AtLeastOne(heights.row)} {
    const TablePageHeights& h = heights_;
    // A header taller than the page leaves no room: one row a page all the same.
    rowsPerPage_ = AtLeastOne((h.page - h.header) / h.row);
    if (h.title == 0) {
        firstRows_ = rowsPerPage_;
    } else if (h.title + h.header + h.row <= h.page) {
        firstRows_ = (h.page - h.title - h.header) / h.row;
    } else {
        // The title leaves no room for a row: it stands alone, on as many
        // pages as it needs.
        titleOnlyPages_ = AtLeastOne(CeilDiv(h.title, h.page));
        firstRows_ = rowsPerPage_;
    }
    const std::int64_t later = std::max<std::int64_t>(rowCount_ - firstRows_, 0);
    pageCount_ = titleOnlyPages_ + 1 + CeilDiv(later, rowsPerPage_);
}

bool TablePagination::hasTitle(std::int64_t page) const {
    if (titleOnlyPages_ > 0)
        return page >= 0 && page < titleOnlyPages_;
    return page == 0;
}

std::int64_t TablePagination::titleOffset(std::int64_t page) const {
    return page > 0 && page < titleOnlyPages_ ? page * heights_.page : 0;
}

PageRows TablePagination::rowsOn(std::int64_t page) const {
    if (!hasRows(page))
        return {};
    const std::int64_t index = page - titleOnlyPages_;
    const std::int64_t first = index == 0 ? 1 : firstRows_ + (index - 1) * rowsPerPage_ + 1;
    const std::int64_t size = index == 0 ? firstRows_ : rowsPerPage_;
    return {first, std::min(first + size - 1, rowCount_)};
}

std::int64_t TablePagination::headerTop(std::int64_t page) const {
    return titleOnlyPages_ == 0 && page == 0 ? heights_.title : 0;
}

std::int64_t TablePagination::pageOfRow(std::int64_t row) const {
    if (row <= firstRows_)
        return titleOnlyPages_;
    return titleOnlyPages_ + 1 + (row - firstRows_ - 1) / rowsPerPage_;
}

MemoPagination::MemoPagination(const std::vector<std::int64_t>& printedLines,
                               std::int64_t linesPerPage)
    : linesPerPage_(AtLeastOne(linesPerPage)) {
    ends_.reserve(printedLines.size());
    for (const std::int64_t lines : printedLines) {
        total_ += AtLeastOne(lines);
        ends_.push_back(total_);
    }
    pageCount_ = AtLeastOne(CeilDiv(total_, linesPerPage_));
}

MemoPlace MemoPagination::pageStart(std::int64_t page) const {
    const std::int64_t first = std::clamp<std::int64_t>(page, 0, pageCount_) * linesPerPage_;
    if (first >= total_)
        return {ends_.size(), 0};
    // The first memo line that ends after the page's first printed line.
    const auto at = std::upper_bound(ends_.begin(), ends_.end(), first);
    const std::size_t line = static_cast<std::size_t>(at - ends_.begin());
    const std::int64_t lineStart = line == 0 ? 0 : ends_[line - 1];
    return {line, first - lineStart};
}

std::int64_t MemoPagination::linesOn(std::int64_t page) const {
    if (page < 0 || page >= pageCount_)
        return 0;
    return std::min(linesPerPage_, total_ - page * linesPerPage_);
}

namespace {

// What a column's text takes across at `scale`, broken into `lines` lines.
// A line broken between characters may leave up to one character's room
// unused, so a broken cell asks for that much more per line.
std::int64_t TextRoom(const ColumnNeed& column, double scale, std::int64_t lines) {
    const std::int64_t text = std::max<std::int64_t>(column.text, 0);
    const std::int64_t perLine =
        lines <= 1 ? text : CeilDiv(text, lines) + std::max<std::int64_t>(column.widestChar, 0);
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(perLine) * scale));
}

std::int64_t TotalRoom(const std::vector<ColumnNeed>& columns, std::int64_t padding, double scale,
                       std::int64_t lines) {
    std::int64_t sum = 0;
    for (const ColumnNeed& column : columns)
        sum += TextRoom(column, scale, lines) + padding;
    return sum;
}

// The largest scale, at most 1, at which the columns fit in `lines` lines;
// found by halving, the rounding of TextRoom being what it is.
double LargestScale(const std::vector<ColumnNeed>& columns, const ColumnFitRules& rules,
                    std::int64_t lines) {
    if (TotalRoom(columns, rules.padding, 1, lines) <= rules.width)
        return 1;
    double fits = 0;
    double fails = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (fits + fails) / 2;
        (TotalRoom(columns, rules.padding, mid, lines) <= rules.width ? fits : fails) = mid;
    }
    return fits;
}

// Widths in proportion to the shares, except that no column gets less than
// its need: those that would are given their need, and the rest share what
// is left in proportion, until every column has room. The widths add up to
// `width` exactly (the last column takes what rounding leaves).
std::vector<std::int64_t> ShareOut(const std::vector<std::int64_t>& shares,
                                   const std::vector<std::int64_t>& needs, std::int64_t width) {
    const std::size_t n = shares.size();
    std::vector<bool> fixed(n, false);
    std::vector<std::int64_t> widths(n, 0);
    for (;;) {
        std::int64_t room = width;
        double shareSum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (fixed[i])
                room -= needs[i];
            else
                shareSum += static_cast<double>(shares[i]);
        }
        bool changed = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (fixed[i]) {
                widths[i] = needs[i];
                continue;
            }
            widths[i] = static_cast<std::int64_t>(
                std::floor(static_cast<double>(room) * static_cast<double>(shares[i]) / shareSum));
            if (widths[i] < needs[i]) {
                fixed[i] = true;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    const std::int64_t sum = std::accumulate(widths.begin(), widths.end(), std::int64_t{0});
    if (n > 0)
        widths[n - 1] += width - sum;
    return widths;
}

}  // namespace

ColumnFit FitColumns(const std::vector<ColumnNeed>& columns, const ColumnFitRules& rules) {
    ColumnFit fit;
    if (columns.empty())
        return fit;
    const double least = std::clamp(rules.leastScale, 0.01, 1.0);
    const std::int64_t maxLines = AtLeastOne(rules.maxLines);
    // One line: the full font if it fits, else as small as it must be, down
    // to the least size.
    fit.scale = LargestScale(columns, rules, 1);
    if (fit.scale < least) {
        // Broken lines at the least size: as few lines as hold every cell.
        fit.scale = least;
        fit.lines = 2;
        while (fit.lines < maxLines &&
               TotalRoom(columns, rules.padding, least, fit.lines) > rules.width)
            ++fit.lines;
        fit.whole = TotalRoom(columns, rules.padding, least, fit.lines) <= rules.width;
    }
    std::vector<std::int64_t> shares;
    std::vector<std::int64_t> needs;
    for (const ColumnNeed& column : columns) {
        shares.push_back(std::max<std::int64_t>(column.share, 1));
        needs.push_back(TextRoom(column, fit.scale, fit.lines) + rules.padding);
    }
    if (!fit.whole) {
        // Even so some cell is too long: the widths follow the needs.
        shares = needs;
        std::fill(needs.begin(), needs.end(), 0);
    }
    fit.widths = ShareOut(shares, needs, AtLeastOne(rules.width));
    return fit;
}

std::vector<std::size_t> BreakLines(const std::vector<std::int64_t>& advances, std::int64_t width) {
    std::vector<std::size_t> starts{0};
    std::int64_t used = 0;
    for (std::size_t i = 0; i < advances.size(); ++i) {
        const std::int64_t advance = std::max<std::int64_t>(advances[i], 0);
        if (advance > 0 && used > 0 && used + advance > width) {
            starts.push_back(i);
            used = 0;
        }
        used += advance;
    }
    return starts;
}

}  // namespace radexo
