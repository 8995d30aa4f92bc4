/*
 * Lays out a picture of stacked number lines, each row marking two candidate values with a band
 * and ticks, and writes it as SVG. LayOutPicture walks the halves and rows top to bottom on a
 * running y, appending shapes to layout.shapes and row boxes to layout.rows and layout.lines, and
 * links each row to the one above with dashed lines. Once the height is known, ClearLabels moves
 * the candidate and end labels off the dashed lines and off labels already placed, judging overlap
 * with the boxes TextBox estimates through PictureTextWidth. PictureSvg then emits the shapes in
 * list order, so later shapes paint over earlier ones.
 */
#include "core/picture_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace radexo {

namespace {

// Space kept above the title and below the last half; also the x at which titles and headings
// start.
constexpr double kMargin = 12;
// Room beside the number lines for the labels that run past their ends: a
// fifth of the width, within these.
constexpr double kMinSide = 80;
constexpr double kMaxSide = 150;
constexpr double kTitleHeight = 28;
constexpr double kHeadingHeight = 26;
// Vertical room given to each number-line row, added to the running y once per row.
constexpr double kRowHeight = 54;
// The line within its row, and the labels above and below it.
constexpr double kAxisOffset = 30;
constexpr double kLabelRise = 12;
constexpr double kEndLabelDrop = 20;
// Also where a dashed connector leaves the row above: at the bottom edge of that row's band.
constexpr double kBandHalfHeight = 6;
constexpr double kTickHalfHeight = 9;
// Extra height after a half's last row for its markers and approximation text.
constexpr double kApproximationHeight = 36;
// The approximation's markers hang below the line's end labels.
constexpr double kMarkerDrop = 24;
// The dashed lines bend above the labels over the line.
constexpr double kConnectorBend = kLabelRise + kPictureAscent + 2;
// Space added after every half, including the last.
constexpr double kHalfGap = 10;

using Shape = PictureShape;

// Maps a value in [from, to] to an x between left and right. Example: left 100, right 500, from 0,
// to 10, value 2.5 gives 100 + 0.25 × 400 = 200.
struct Line {
    double left, right, from, to;
    double x(double value) const {
        // A non-finite value, or a view whose range is empty or reversed, falls at the line's
        // middle instead of dividing by zero.
        if (!std::isfinite(value) || !(to > from))
            return (left + right) / 2;
        const double x = left + (value - from) / (to - from) * (right - left);
        // Values outside the view stop 4 pixels past the nearer end; in the example above, value
        // 12 would give 580 and is held at 504.
        return std::clamp(x, left - 4, right + 4);
    }
};

// Appends one shape; the second point and the text default to empty for shapes that do not use
// them.
void Add(PictureLayout& layout, Shape::Kind kind, Shape::Tone tone, double x1, double y1,
         double x2 = 0, double y2 = 0, std::string text = {},
         Shape::Align align = Shape::Align::Left) {
    layout.shapes.push_back(Shape{kind, tone, x1, y1, x2, y2, std::move(text), align});
}

void AddText(PictureLayout& layout, Shape::Tone tone, double x, double y, std::string text,
             Shape::Align align) {
    Add(layout, Shape::Kind::Text, tone, x, y, 0, 0, std::move(text), align);
}

}  // namespace

double PictureTextWidth(std::string_view text, bool bold) {
    double ems = 0;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x80) {
            ems += c == ' ' || c == '.' || c == ',' || c == ':' || c == ';' ? 0.3
                   : c == '-' || c == '(' || c == ')'                       ? 0.36
                   : c == 'm' || c == 'w' || c == 'M' || c == 'W'           ? 0.95
                                                                            : 0.6;
            ++i;
            continue;
        }
        // A character beyond ASCII (a CJK character, "×", "→"): a full em.
        ems += 1;
        ++i;
        // Skips UTF-8 continuation bytes, so a two- or three-byte character counts as one em, not
        // one per byte.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return ems * kPictureFontPixels * (bold ? 1.1 : 1.0);
}

// Headings are measured bold because PictureSvg draws them bold. The anchor x moves left by the
// whole or half width for right or centre alignment, matching SVG text-anchor end and middle, and
// y1 is the baseline.
PictureBox TextBox(const PictureShape& s) {
    const double width = PictureTextWidth(s.text, s.tone == Shape::Tone::Heading);
    double left = s.x1;
    if (s.align == Shape::Align::Right)
        left -= width;
    else if (s.align == Shape::Align::Centre)
        left -= width / 2;
    return {left, s.y1 - kPictureAscent, left + width, s.y1 + kPictureDescent};
}

namespace {

// Room kept between a label and a dashed line or another label.
constexpr double kClearance = 2;

// The x range of the segment between heights top and bottom, if it reaches
// them.
std::optional<std::pair<double, double>> SpanBetween(const PictureShape& line, double top,
                                                     double bottom) {
    double y1 = line.y1, y2 = line.y2, x1 = line.x1, x2 = line.x2;
    // Orders the endpoints by height so y1 <= y2 below; x is swapped with y so each point stays
    // whole.
    if (y1 > y2) {
        std::swap(y1, y2);
        std::swap(x1, x2);
    }
    if (y2 < top || y1 > bottom)
        return std::nullopt;
    // A horizontal segment spans its whole x range, and returning here avoids dividing by y2 - y1
    // = 0.
    if (y1 == y2)
        return std::pair{std::min(x1, x2), std::max(x1, x2)};
    // Linear interpolation along the segment. Example: from (0, 0) to (10, 20) between heights 5
    // and 15 gives x from 2.5 to 7.5.
    auto at = [&](double y) { return x1 + (x2 - x1) * (std::clamp(y, y1, y2) - y1) / (y2 - y1); };
    const double a = at(std::max(top, y1)), b = at(std::min(bottom, y2));
    return std::pair{std::min(a, b), std::max(a, b)};
}

// A label that may move, and the place it takes first when its own is not
// clear: the other side of its tick (or of its line's end).
struct Movable {
    // Index into layout.shapes of the text shape to move.
    size_t shape;
    double otherX;
    Shape::Align otherAlign;
};

// Gives each label in `movable` the first of its own place, its other place
// or the nearest place sideways that keeps it off every dashed line and every
// label placed before it, inside the picture.
void ClearLabels(PictureLayout& layout, const std::vector<Movable>& movable) {
    // The dashed lines and the labels placed so far, filed by the bands of
    // the picture's height they reach into, so that a label is checked
    // against its neighbours only, however long the picture.
    constexpr double kBand = 64;
    // One band per 64 pixels of height, plus one. Example: height 200 gives 200 / 64 = 3, so 4
    // bands.
    const size_t bands = static_cast<size_t>(std::max(0.0, layout.height) / kBand) + 1;
    auto bandsOf = [&](double top, double bottom) {
        const auto band = [&](double y) {
            // Heights above the top or below the bottom are filed in the first or last band, so
            // every index is in range.
            return static_cast<size_t>(std::clamp(y / kBand, 0.0, double(bands - 1)));
        };
        return std::pair{band(top), band(bottom)};
    };
    std::vector<std::vector<const PictureShape*>> dashes(bands);
    std::vector<std::vector<PictureBox>> placed(bands);
    auto place = [&](const PictureBox& box) {
        const auto [first, last] = bandsOf(box.top, box.bottom);
        for (size_t b = first; b <= last; ++b)
            placed[b].push_back(box);
    };
    // Fixed text is filed first, so every movable label avoids it whatever the order of the
    // movable list.
    std::vector<bool> isMovable(layout.shapes.size());
    for (const Movable& m : movable)
        isMovable[m.shape] = true;
    for (size_t i = 0; i < layout.shapes.size(); ++i) {
        const PictureShape& s = layout.shapes[i];
        if (s.kind == Shape::Kind::DashedLine) {
            const auto [first, last] = bandsOf(std::min(s.y1, s.y2), std::max(s.y1, s.y2));
            for (size_t b = first; b <= last; ++b)
                dashes[b].push_back(&s);
        } else if (s.kind == Shape::Kind::Text && !isMovable[i]) {
            place(TextBox(s));
        }
    }
    // Labels are settled in list order: each one placed is filed at once, and later labels must
    // avoid it, so earlier ones keep their places.
    for (const Movable& m : movable) {
        PictureShape& label = layout.shapes[m.shape];
        const PictureBox box = TextBox(label);
        const double width = box.right - box.left;
        PictureShape other = label;
        other.x1 = m.otherX;
        other.align = m.otherAlign;
        const double otherLeft = TextBox(other).left;
        // Where the label's left edge may not be: open intervals.
        std::vector<std::pair<double, double>> banned;
        const auto [first, last] = bandsOf(box.top - kClearance, box.bottom + kClearance);
        for (size_t b = first; b <= last; ++b) {
            for (const PictureShape* dash : dashes[b])
                if (const auto span =
                        SpanBetween(*dash, box.top - kClearance, box.bottom + kClearance))
                    banned.emplace_back(span->first - kClearance - width,
                                        span->second + kClearance);
            for (const PictureBox& near : placed[b])
                if (near.top < box.bottom && near.bottom > box.top)
                    banned.emplace_back(near.left - kClearance - width, near.right + kClearance);
        }
        // Left edges that keep the label inside the picture; a label wider than the picture can
        // only start at 0.
        const double lowest = 0, highest = std::max(0.0, layout.width - width);
        auto allowed = [&](double x) {
            if (x < lowest - 1e-9 || x > highest + 1e-9)
                return false;
            return std::none_of(banned.begin(), banned.end(), [x](const auto& b) {
                // The intervals are open, with a small tolerance, so a label may touch the edge of
                // a banned range.
                return x > b.first + 1e-9 && x < b.second - 1e-9;
            });
        };
        double best = box.left;
        // Order of preference: its own place, then the other side of its tick, then the nearest
        // allowed edge.
        if (!allowed(best) && allowed(otherLeft)) {
            best = otherLeft;
        } else if (!allowed(best)) {
            // The tries are the clamped own place and both ends of every banned interval; if none
            // of them is allowed, the label keeps its own place.
            std::vector<double> tries{std::clamp(box.left, lowest, highest)};
            for (const auto& [from, to] : banned) {
                tries.push_back(from);
                tries.push_back(to);
            }
            double bestDistance = std::numeric_limits<double>::infinity();
            for (double x : tries)
                if (allowed(x) && std::abs(x - box.left) < bestDistance) {
                    best = x;
                    bestDistance = std::abs(x - box.left);
                }
        }
        // The chosen value is a left edge, so a moved label is re-anchored as left-aligned there.
        if (best != box.left) {
            label.x1 = best;
            label.align = Shape::Align::Left;
        }
        place(TextBox(label));
    }
}

}  // namespace

PictureLayout LayOutPicture(const ApproximationPicture& picture, double width) {
    PictureLayout layout;
    // The layout width is held within the picture's limits whatever the caller asks for.
    layout.width = std::clamp(width, kPictureMinWidth, kPictureMaxWidth);
    double y = kMargin;
    // An empty picture is only two margins high and has no shapes.
    if (picture.empty()) {
        layout.height = y + kMargin;
        return layout;
    }
    // The candidates' labels, which give way to the dashed lines.
    std::vector<Movable> labels;
    auto addLabel = [&](Shape::Tone tone, double x, double base, const std::string& text,
                        Shape::Align align, double otherX, Shape::Align otherAlign) {
        // The index is taken before AddText appends, so it names the text shape about to be added.
        labels.push_back(Movable{layout.shapes.size(), otherX, otherAlign});
        AddText(layout, tone, x, base, text, align);
    };
    AddText(layout, Shape::Tone::Heading, kMargin, y + kPictureFontPixels, picture.equation,
            Shape::Align::Left);
    layout.lines.push_back(PictureRowBox{y, kTitleHeight, picture.equation});
    y += kTitleHeight;
    // Room for labels past the lines' ends. Example: width 600 gives 120; width 300 gives 60,
    // raised to 80.
    const double side = std::clamp(layout.width / 5, kMinSide, kMaxSide);
    const double left = side, right = layout.width - side;
    for (const PictureHalf& half : picture.halves) {
        if (!half.heading.empty()) {
            AddText(layout, Shape::Tone::Heading, kMargin, y + kPictureFontPixels, half.heading,
                    Shape::Align::Left);
            layout.lines.push_back(PictureRowBox{y, kHeadingHeight, half.heading});
            y += kHeadingHeight;
        }
        // The previous row's axis height and value mapping, used to start the dashed connectors;
        // they are reset for each half.
        double aboveAxis = 0;
        Line above{};
        for (size_t k = 0; k < half.rows.size(); ++k) {
            const PictureRow& row = half.rows[k];
            const Line line{left, right, row.viewFrom, row.viewTo};
            const double axis = y + kAxisOffset;
            layout.rows.push_back(PictureRowBox{y, kRowHeight, row.line});
            // The row box is copied into lines; the approximation later extends only the copy in
            // rows.
            layout.lines.push_back(layout.rows.back());
            Add(layout, Shape::Kind::Line, Shape::Tone::Axis, left, axis, right, axis);
            const double a = line.x(row.firstValue), b = line.x(row.secondValue);
            const double low = std::min(a, b), high = std::max(a, b);
            // The band is at least 2 pixels wide, so equal candidates still show.
            Add(layout, Shape::Kind::Band, Shape::Tone::Band, low, axis - kBandHalfHeight,
                std::max(high, low + 2), axis + kBandHalfHeight);
            for (double x : {a, b})
                Add(layout, Shape::Kind::Line, Shape::Tone::Candidate, x, axis - kTickHalfHeight, x,
                    axis + kTickHalfHeight);
            // The smaller value's label ends at its tick, the larger's starts
            // at its; equal candidates share one label over the tick.
            const bool firstLeft = row.firstValue <= row.secondValue;
            const std::string& leftText = firstLeft ? row.first : row.second;
            const std::string& rightText = firstLeft ? row.second : row.first;
            // Sharing a label depends on equal texts, while which text goes left depends on the
            // values.
            if (row.first == row.second) {
                addLabel(Shape::Tone::Text, a, axis - kLabelRise, row.first, Shape::Align::Centre,
                         a, Shape::Align::Centre);
            } else {
                // The left label ends 2 pixels before the smaller tick; its other place starts 2
                // pixels after it.
                addLabel(Shape::Tone::Text, low - 2, axis - kLabelRise, leftText,
                         Shape::Align::Right, low + 2, Shape::Align::Left);
                addLabel(Shape::Tone::Text, high + 2, axis - kLabelRise, rightText,
                         Shape::Align::Left, high - 2, Shape::Align::Right);
            }
            // From the second row on, the line's ends are labelled with the previous row's texts,
            // the one for the smaller value at the left, each able to flip outward past its end.
            if (k > 0) {
                const PictureRow& prev = half.rows[k - 1];
                const bool prevFirstLeft = prev.firstValue <= prev.secondValue;
                addLabel(Shape::Tone::Note, left, axis + kEndLabelDrop,
                         prevFirstLeft ? prev.first : prev.second, Shape::Align::Left, left - 4,
                         Shape::Align::Right);
                addLabel(Shape::Tone::Note, right, axis + kEndLabelDrop,
                         prevFirstLeft ? prev.second : prev.first, Shape::Align::Right, right + 4,
                         Shape::Align::Left);
                // The zoom note sits beyond the right end and is not movable, so the other labels
                // must avoid it.
                AddText(layout, Shape::Tone::Note, right + 8, axis + 4, row.zoom,
                        Shape::Align::Left);
                // From the interval above out to the line's ends, over the
                // labels above the line, then straight down to the ends: the
                // labels stay clear of all but the ends' own columns.
                const double pa = above.x(prev.firstValue), pb = above.x(prev.secondValue);
                const double bend = axis - kConnectorBend;
                for (const auto& [from, to] :
                     {std::pair{std::min(pa, pb), left}, std::pair{std::max(pa, pb), right}}) {
                    Add(layout, Shape::Kind::DashedLine, Shape::Tone::Note, from,
                        aboveAxis + kBandHalfHeight, to, bend);
                    // Each connector is two dashed segments: slanted to the bend above this row's
                    // labels, then straight down to the line's end.
                    Add(layout, Shape::Kind::DashedLine, Shape::Tone::Note, to, bend, to, axis);
                }
            }
            above = line;
            aboveAxis = axis;
            y += kRowHeight;
        }
        // Needs at least one row, since the markers use the last row's values and the box added to
        // that row.
        if (!half.approximationLine.empty() && !half.rows.empty()) {
            const PictureRow& last = half.rows.back();
            const Line line{left, right, last.viewFrom, last.viewTo};
            // aboveAxis now holds the last row's axis, so the markers hang below that line.
            for (double v : {last.firstValue, last.secondValue})
                Add(layout, Shape::Kind::Marker, Shape::Tone::Approximation, line.x(v),
                    aboveAxis + kMarkerDrop);
            AddText(layout, Shape::Tone::Approximation, left, y + kPictureFontPixels + 8,
                    half.approximationLine, Shape::Align::Left);
            // The last row's box grows to take in the approximation.
            layout.rows.back().height += kApproximationHeight;
            // The memo line, when present, replaces the approximation text in this line box.
            layout.lines.push_back(PictureRowBox{y, kApproximationHeight,
                                                 half.approximationMemoLine.empty()
                                                     ? half.approximationLine
                                                     : half.approximationMemoLine});
            y += kApproximationHeight;
        }
        y += kHalfGap;
    }
    layout.height = y + kMargin;
    // Runs only after the height is final, because ClearLabels sizes its bands from it.
    ClearLabels(layout, labels);
    return layout;
}

// Axis, Text and Heading fall through to the default colour below.
const char* ToneColour(PictureShape::Tone tone) {
    switch (tone) {
        case Shape::Tone::Band:
        case Shape::Tone::Candidate:
            return "#1f4fa8";
        case Shape::Tone::Approximation:
            return "#c00000";
        case Shape::Tone::Note:
            return "#555555";
        case Shape::Tone::Axis:
        case Shape::Tone::Text:
        case Shape::Tone::Heading:
            break;
    }
    return "#000000";
}

namespace {

// The text as XML character data. A memo line may hold characters that XML
// does not allow at all (control characters, U+FFFE, U+FFFF, from a file):
// each is written as U+FFFD, so the file stays readable XML.
std::string Escaped(const std::string& text) {
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        // Tab, newline and carriage return are allowed in XML and are kept as they are.
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            out += kReplacement;
            continue;
        }
        // Finds the UTF-8 encodings of U+FFFE and U+FFFF (EF BF BE and EF BF BF) and skips their
        // last two bytes after writing the replacement.
        if (byte == 0xEF && i + 2 < text.size() && text[i + 1] == '\xBF' &&
            (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
            out += kReplacement;
            i += 2;
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Two decimals and a point whatever the locale.
std::string Number(double value) {
    char buffer[64];
    // A non-finite value is written as 0 so the SVG stays parseable. Example: 3.14159 becomes
    // "3.14".
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::isfinite(value) ? value : 0,
                                   std::chars_format::fixed, 2)
                         .ptr;
    return std::string(buffer, end);
}

}  // namespace

std::string PictureSvg(const PictureLayout& layout) {
    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The viewBox matches the width and height, so one layout unit is one pixel.
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(layout.width) +
           "\" height=\"" + Number(layout.height) + "\" viewBox=\"0 0 " + Number(layout.width) +
           " " + Number(layout.height) +
           "\" font-family=\"Noto Sans CJK SC, sans-serif\" font-size=\"" +
           Number(kPictureFontPixels) + "\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    // Shapes are written in layout order, so text added after the bands is drawn on top of them.
    for (const PictureShape& s : layout.shapes) {
        const std::string colour = ToneColour(s.tone);
        switch (s.kind) {
            case Shape::Kind::Line:
            case Shape::Kind::DashedLine:
                svg += "<line x1=\"" + Number(s.x1) + "\" y1=\"" + Number(s.y1) + "\" x2=\"" +
                       Number(s.x2) + "\" y2=\"" + Number(s.y2) + "\" stroke=\"" + colour + "\"";
                if (s.kind == Shape::Kind::DashedLine)
                    svg += " stroke-dasharray=\"3 3\"";
                svg += "/>\n";
                break;
            case Shape::Kind::Band:
                // The band is drawn from its two corners: x1, y1 to x2, y2.
                svg += "<rect x=\"" + Number(s.x1) + "\" y=\"" + Number(s.y1) + "\" width=\"" +
                       Number(s.x2 - s.x1) + "\" height=\"" + Number(s.y2 - s.y1) + "\" fill=\"" +
                       kBandFill + "\" stroke=\"" + colour + "\"/>\n";
                break;
            case Shape::Kind::Marker:
                // A triangle with its apex at the marker point and an 8-pixel-high, 10-pixel-wide
                // base below it.
                svg += "<polygon points=\"" + Number(s.x1) + "," + Number(s.y1) + " " +
                       Number(s.x1 - 5) + "," + Number(s.y1 + 8) + " " + Number(s.x1 + 5) + "," +
                       Number(s.y1 + 8) + "\" fill=\"" + colour + "\"/>\n";
                break;
            case Shape::Kind::Text: {
                // Maps the alignment to SVG text-anchor, the same convention TextBox uses to place
                // the box.
                const char* anchor = s.align == Shape::Align::Left    ? "start"
                                     : s.align == Shape::Align::Right ? "end"
                                                                      : "middle";
                svg += "<text x=\"" + Number(s.x1) + "\" y=\"" + Number(s.y1) +
                       "\" text-anchor=\"" + anchor + "\" fill=\"" + colour + "\"";
                // Headings are drawn bold, matching the 1.1 width factor TextBox uses for them.
                if (s.tone == Shape::Tone::Heading)
                    svg += " font-weight=\"bold\"";
                svg += '>';
                svg += Escaped(s.text);
                svg += "</text>\n";
                break;
            }
        }
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace radexo
