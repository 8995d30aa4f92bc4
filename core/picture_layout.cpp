#include "core/picture_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace radexo {

namespace {

constexpr double kMargin = 12;
// Room beside the number lines for the labels that run past their ends: a
// fifth of the width, within these.
constexpr double kMinSide = 80;
constexpr double kMaxSide = 150;
constexpr double kTitleHeight = 28;
constexpr double kHeadingHeight = 26;
constexpr double kRowHeight = 54;
// The line within its row, and the labels above and below it.
constexpr double kAxisOffset = 30;
constexpr double kLabelRise = 12;
constexpr double kEndLabelDrop = 18;
constexpr double kBandHalfHeight = 6;
constexpr double kTickHalfHeight = 9;
constexpr double kApproximationHeight = 36;
// The approximation's markers hang below the line's end labels.
constexpr double kMarkerDrop = 22;
constexpr double kHalfGap = 10;

using Shape = PictureShape;

struct Line {
    double left, right, from, to;
    double x(double value) const {
        if (!std::isfinite(value) || !(to > from))
            return (left + right) / 2;
        const double x = left + (value - from) / (to - from) * (right - left);
        return std::clamp(x, left - 4, right + 4);
    }
};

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

PictureLayout LayOutPicture(const ApproximationPicture& picture, double width) {
    PictureLayout layout;
    layout.width = std::clamp(width, kPictureMinWidth, kPictureMaxWidth);
    double y = kMargin;
    if (picture.empty()) {
        layout.height = y + kMargin;
        return layout;
    }
    AddText(layout, Shape::Tone::Heading, kMargin, y + kPictureFontPixels, picture.equation,
            Shape::Align::Left);
    y += kTitleHeight;
    const double side = std::clamp(layout.width / 5, kMinSide, kMaxSide);
    const double left = side, right = layout.width - side;
    for (const PictureHalf& half : picture.halves) {
        if (!half.heading.empty()) {
            AddText(layout, Shape::Tone::Heading, kMargin, y + kPictureFontPixels, half.heading,
                    Shape::Align::Left);
            y += kHeadingHeight;
        }
        double aboveAxis = 0;
        Line above{};
        for (size_t k = 0; k < half.rows.size(); ++k) {
            const PictureRow& row = half.rows[k];
            const Line line{left, right, row.viewFrom, row.viewTo};
            const double axis = y + kAxisOffset;
            layout.rows.push_back(PictureRowBox{y, kRowHeight, row.line});
            Add(layout, Shape::Kind::Line, Shape::Tone::Axis, left, axis, right, axis);
            const double a = line.x(row.firstValue), b = line.x(row.secondValue);
            const double low = std::min(a, b), high = std::max(a, b);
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
            if (row.first == row.second) {
                AddText(layout, Shape::Tone::Text, a, axis - kLabelRise, row.first,
                        Shape::Align::Centre);
            } else {
                AddText(layout, Shape::Tone::Text, low - 2, axis - kLabelRise, leftText,
                        Shape::Align::Right);
                AddText(layout, Shape::Tone::Text, high + 2, axis - kLabelRise, rightText,
                        Shape::Align::Left);
            }
            if (k > 0) {
                const PictureRow& prev = half.rows[k - 1];
                const bool prevFirstLeft = prev.firstValue <= prev.secondValue;
                AddText(layout, Shape::Tone::Note, left, axis + kEndLabelDrop,
                        prevFirstLeft ? prev.first : prev.second, Shape::Align::Left);
                AddText(layout, Shape::Tone::Note, right, axis + kEndLabelDrop,
                        prevFirstLeft ? prev.second : prev.first, Shape::Align::Right);
                AddText(layout, Shape::Tone::Note, right + 8, axis + 4, row.zoom,
                        Shape::Align::Left);
                const double pa = above.x(prev.firstValue), pb = above.x(prev.secondValue);
                Add(layout, Shape::Kind::DashedLine, Shape::Tone::Note, std::min(pa, pb),
                    aboveAxis + kBandHalfHeight, left, axis);
                Add(layout, Shape::Kind::DashedLine, Shape::Tone::Note, std::max(pa, pb),
                    aboveAxis + kBandHalfHeight, right, axis);
            }
            above = line;
            aboveAxis = axis;
            y += kRowHeight;
        }
        if (!half.approximationLine.empty() && !half.rows.empty()) {
            const PictureRow& last = half.rows.back();
            const Line line{left, right, last.viewFrom, last.viewTo};
            for (double v : {last.firstValue, last.secondValue})
                Add(layout, Shape::Kind::Marker, Shape::Tone::Approximation, line.x(v),
                    aboveAxis + kMarkerDrop);
            AddText(layout, Shape::Tone::Approximation, left, y + kPictureFontPixels + 8,
                    half.approximationLine, Shape::Align::Left);
            layout.rows.back().height += kApproximationHeight;
            y += kApproximationHeight;
        }
        y += kHalfGap;
    }
    layout.height = y + kMargin;
    return layout;
}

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
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            out += kReplacement;
            continue;
        }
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
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::isfinite(value) ? value : 0,
                                   std::chars_format::fixed, 2)
                         .ptr;
    return std::string(buffer, end);
}

}  // namespace

std::string PictureSvg(const PictureLayout& layout) {
    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(layout.width) +
           "\" height=\"" + Number(layout.height) + "\" viewBox=\"0 0 " + Number(layout.width) +
           " " + Number(layout.height) +
           "\" font-family=\"Noto Sans CJK SC, sans-serif\" font-size=\"" +
           Number(kPictureFontPixels) + "\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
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
                svg += "<rect x=\"" + Number(s.x1) + "\" y=\"" + Number(s.y1) + "\" width=\"" +
                       Number(s.x2 - s.x1) + "\" height=\"" + Number(s.y2 - s.y1) + "\" fill=\"" +
                       kBandFill + "\" stroke=\"" + colour + "\"/>\n";
                break;
            case Shape::Kind::Marker:
                svg += "<polygon points=\"" + Number(s.x1) + "," + Number(s.y1) + " " +
                       Number(s.x1 - 5) + "," + Number(s.y1 + 8) + " " + Number(s.x1 + 5) + "," +
                       Number(s.y1 + 8) + "\" fill=\"" + colour + "\"/>\n";
                break;
            case Shape::Kind::Text: {
                const char* anchor = s.align == Shape::Align::Left    ? "start"
                                     : s.align == Shape::Align::Right ? "end"
                                                                      : "middle";
                svg += "<text x=\"" + Number(s.x1) + "\" y=\"" + Number(s.y1) +
                       "\" text-anchor=\"" + anchor + "\" fill=\"" + colour + "\"";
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
