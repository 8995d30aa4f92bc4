// The picture of one approximation run: the steps of a block of the result
// memo turned into rows of number lines. Each row is one step: its two
// candidates, labelled exactly as the memo prints them, and the interval
// between them; the line of every row after the first shows the interval of
// the row above, ten times closer for each decimal place. An even index has
// two halves, the positive root and the negative one, as the memo has.
//
// The rows are read back from the memo's lines, so a block read from a file
// draws the same as one just computed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/result_file.h"
#include "core/root_approximation.h"

namespace radexo {

struct PictureRow {
    // The memo line of the step as the memo prints it, "→" and all: what a
    // screen reader says for the row.
    std::string line;
    // The candidates as the memo prints them in the step's conclusion ("1.4"
    // and "1.5", or "-1.4" and "-1.5"), in the order it names them.
    std::string first, second;
    double firstValue = 0, secondValue = 0;
    // The part of the number line the row shows.
    double viewFrom = 0, viewTo = 0;
    // How many times closer this row's line is than the first row's: 1, 10,
    // 100, ...; written beside every row after the first.
    std::string zoom;
};

struct PictureHalf {
    // "如果x为正数：" or "如果x为负数："; empty when the block has one half.
    std::string heading;
    std::vector<PictureRow> rows;
    // The approximation of the last line, "因此x大约是1.41或1.42。": its two
    // candidates as printed, the line as drawn (without the memo's "→") and
    // as the memo prints it. Empty when the block ends before it (a run ended
    // by a number error).
    std::string approximationLine;
    std::string approximationFirst, approximationSecond;
    std::string approximationMemoLine;
};

struct ApproximationPicture {
    // "x^2=2.", the block's equation line without its line feed.
    std::string equation;
    std::vector<PictureHalf> halves;
    bool empty() const { return halves.empty(); }
};

// The picture of the block of memo lines [first, last): a block starts with
// its line of 50 asterisks. Lines that are not steps are left out. A run
// makes a few dozen lines at most; a longer block (from a file) is drawn from
// its first kMaxBlockLines lines.
ApproximationPicture PictureOfBlock(const ResultLines& lines, size_t first, size_t last);
constexpr size_t kMaxBlockLines = 1000;

// The block of `lines` that holds line `at` (the memo's caret line), or the
// last block when `at` is past the end or before the first block: [first,
// last). first == last when the lines hold no block. Costs the lines between
// `at` and its block's start and end, not the whole memo.
struct BlockRange {
    size_t first = 0, last = 0;
    bool operator==(const BlockRange&) const = default;
};
BlockRange BlockAround(const ResultLines& lines, size_t at);

// The picture of the block around line `at`, as BlockAround finds it.
ApproximationPicture PictureAround(const ResultLines& lines, size_t at);

}  // namespace radexo
