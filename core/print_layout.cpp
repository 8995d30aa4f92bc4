#include "core/print_layout.h"

#include <algorithm>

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

}  // namespace radexo
