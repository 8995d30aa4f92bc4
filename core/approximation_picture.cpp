/*
 * Reads one block of result-memo lines back into rows of number lines for drawing. BlockAround
 * finds the block holding a line by walking back to the nearest asterisk line and forward to the
 * next one. PictureOfBlock then sorts each line of that range as the equation, a half heading, a
 * step's conclusion or the closing approximation, and fills the current half with it. PlaceRows
 * sets each row's view only after all of its half's rows are gathered. Halves left without rows
 * are dropped.
 */
#include "core/approximation_picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace radexo {

namespace {

constexpr std::string_view kArrow = "→";
constexpr std::string_view kBecause = "因为";
constexpr std::string_view kAlsoBecause = "又因为";
constexpr std::string_view kSo = "所以";
constexpr std::string_view kHence = "因此x大约是";
constexpr std::string_view kOr = "或";
constexpr std::string_view kStop = "。";

std::string_view WithoutArrow(std::string_view line) {
    // Only one leading arrow is taken off; a line without one is returned whole.
    return line.starts_with(kArrow) ? line.substr(kArrow.size()) : line;
}

// A printed candidate read as a number for drawing; "-0" reads as zero.
std::optional<double> Value(std::string_view text) {
    double value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars must take the whole text, so "1.4x" or a leading "+" gives no value and the step
    // is left out.
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

struct Pair {
    std::string first, second;
    double firstValue = 0, secondValue = 0;
};

// The two candidates of "所以1.4<x<1.5。" or "所以-1.4>x>-1.5。".
std::optional<Pair> Conclusion(std::string_view line) {
    // The last "所以" is taken. For "因为1.4^2<2<1.5^2，所以1.4<x<1.5。" rest becomes "1.4<x<1.5", giving
    // "1.4" and "1.5".
    const size_t so = line.rfind(kSo);
    if (so == std::string_view::npos || !line.ends_with(kStop))
        return std::nullopt;
    std::string_view rest = line.substr(so + kSo.size());
    rest.remove_suffix(kStop.size());
    // "<x<" is tried before ">x>"; once either is found, unreadable candidates end the search
    // without trying the other.
    for (std::string_view x : {std::string_view("<x<"), std::string_view(">x>")}) {
        const size_t at = rest.find(x);
        if (at == std::string_view::npos)
            continue;
        Pair pair{std::string(rest.substr(0, at)), std::string(rest.substr(at + x.size()))};
        const auto a = Value(pair.first), b = Value(pair.second);
        if (!a || !b)
            return std::nullopt;
        pair.firstValue = *a;
        pair.secondValue = *b;
        return pair;
    }
    return std::nullopt;
}

// The two candidates of "因此x大约是1.41或1.42。".
std::optional<Pair> Approximation(std::string_view line) {
    if (!line.starts_with(kHence) || !line.ends_with(kStop))
        return std::nullopt;
    std::string_view rest = line.substr(kHence.size());
    rest.remove_suffix(kStop.size());
    const size_t at = rest.find(kOr);
    if (at == std::string_view::npos)
        return std::nullopt;
    // These candidates are kept as printed and not read as numbers; their values stay zero.
    return Pair{std::string(rest.substr(0, at)), std::string(rest.substr(at + kOr.size()))};
}

// Zoom(2) gives "×100".
std::string Zoom(size_t step) {
    return "×1" + std::string(step, '0');
}

// Gives every row the part of the number line it shows: the first row its
// interval with as much again on either side, every later row the interval of
// the row above. An interval of no width (the candidates equal) is shown as
// wide as its step's places make it.
void PlaceRows(std::vector<PictureRow>& rows) {
    // width is carried from row to row and shrinks tenfold for each later row.
    double width = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        PictureRow& row = rows[k];
        const double low = std::min(row.firstValue, row.secondValue);
        const double high = std::max(row.firstValue, row.secondValue);
        if (k == 0) {
            width = high - low;
            // The negated test also catches NaN. Equal candidates 3 and 3 give width max(1, 3) =
            // 3, so the view is 0 to 6.
            if (!(width > 0))
                width = std::max(1.0, std::abs(low));
            // Candidates 1 and 2 give width 1 and a view of 0 to 3.
            row.viewFrom = low - width;
            row.viewTo = high + width;
            continue;
        }
        width /= 10;
        const PictureRow& above = rows[k - 1];
        double from = std::min(above.firstValue, above.secondValue);
        double to = std::max(above.firstValue, above.secondValue);
        // When the row above has no usable interval, the view is centred on this row's own
        // midpoint, ten current widths wide: with a first width of 1, row 1 spans its centre ±0.5.
        if (!(to - from > 0) || !std::isfinite(to - from)) {
            const double centre = (low + high) / 2;
            from = centre - width * 5;
            to = centre + width * 5;
        }
        row.viewFrom = from;
        row.viewTo = to;
        // Only rows after the first get a zoom; row 1 gets "×10".
        row.zoom = Zoom(k);
    }
}

}  // namespace

ApproximationPicture PictureOfBlock(const ResultLines& lines, size_t first, size_t last) {
    ApproximationPicture picture;
    // The end is clamped to the memo's size and to kMaxBlockLines past first.
    last = std::min({last, lines.size(), first + kMaxBlockLines});
    PictureHalf* half = nullptr;
    for (size_t i = first; i < last; ++i) {
        std::string_view line = lines[i];
        if (line == kBlockStartLine)
            continue;
        // The equation line may carry its line feed; one is removed.
        if (line.starts_with("x^")) {
            if (!line.empty() && line.back() == '\n')
                line.remove_suffix(1);
            picture.equation = std::string(line);
            continue;
        }
        if (line == kPositiveHalfHeading || line == kNegativeHalfHeading) {
            picture.halves.push_back(PictureHalf{std::string(line), {}, {}, {}, {}, {}});
            // half is reset after each push_back, since growing the vector may move the halves it
            // points into.
            half = &picture.halves.back();
            continue;
        }
        const std::string_view step = WithoutArrow(line);
        if (step.starts_with(kBecause) || step.starts_with(kAlsoBecause)) {
            const auto pair = Conclusion(step);
            if (!pair)
                continue;
            // A step before any heading opens a half with an empty heading.
            if (!half) {
                picture.halves.emplace_back();
                half = &picture.halves.back();
            }
            // The view fields start at zero; PlaceRows fills them once the whole half is read.
            half->rows.push_back(PictureRow{std::string(line),
                                            pair->first,
                                            pair->second,
                                            pair->firstValue,
                                            pair->secondValue,
                                            0,
                                            0,
                                            {}});
            continue;
        }
        // An approximation needs a current half; a later one replaces an earlier one.
        if (const auto pair = Approximation(step); pair && half) {
            half->approximationLine = std::string(step);
            half->approximationFirst = pair->first;
            half->approximationSecond = pair->second;
            half->approximationMemoLine = std::string(line);
        }
    }
    // Placing waits until every row is read, because each row's view depends on the row above.
    for (PictureHalf& h : picture.halves)
        PlaceRows(h.rows);
    // A half whose every line was cut off by an error draws nothing.
    picture.halves.erase(std::remove_if(picture.halves.begin(), picture.halves.end(),
                                        [](const PictureHalf& h) { return h.rows.empty(); }),
                         picture.halves.end());
    return picture;
}

BlockRange BlockAround(const ResultLines& lines, size_t at) {
    const size_t n = lines.size();
    // The nearest block start at or before a line, or n. The memo's lines are
    // cheap to walk forwards and dear to reach one by one, so the walk back
    // goes a stretch at a time, each stretch read forwards.
    auto startAtOrBefore = [&](size_t line) {
        constexpr size_t kStretch = 256;
        for (size_t end = line + 1; end > 0;) {
            const size_t begin = end > kStretch ? end - kStretch : 0;
            size_t found = n;
            auto it = lines.begin() + static_cast<std::ptrdiff_t>(begin);
            for (size_t i = begin; i < end; ++i, ++it)
                if (*it == kBlockStartLine)
                    found = i;
            if (found != n)
                return found;
            end = begin;
        }
        return n;
    };
    size_t first = n;
    if (at < n)
        first = startAtOrBefore(at);
    // A line past the end, or one before the first block, falls back to the block that holds the
    // memo's last line.
    if (first == n && n > 0)
        first = startAtOrBefore(n - 1);
    if (first == n)
        return {n, n};
    // The block runs from its start line up to the next start line or the memo's end.
    size_t last = first + 1;
    for (auto it = lines.begin() + static_cast<std::ptrdiff_t>(last);
         last < n && *it != kBlockStartLine; ++it)
        ++last;
    return {first, last};
}

ApproximationPicture PictureAround(const ResultLines& lines, size_t at) {
    const BlockRange block = BlockAround(lines, at);
    return PictureOfBlock(lines, block.first, block.last);
}

}  // namespace radexo
