// Where everything of an approximation's picture goes: the shapes and texts
// of its rows at a given width, in pixels, top left at 0,0. The window paints
// them and the SVG writer writes them, so the picture on screen, in a PNG and
// in an SVG file is the same.
//
// A row is a number line with the interval between the step's two candidates
// shaded, a tick at each candidate with its label above it (the left one
// ending at its tick, the right one starting at it, so they never overlap),
// and, from the second row on, the zoom beside the line, the candidates of
// the row above at its two ends and dashed lines from the interval above to
// those ends. Under the last row of a half the approximation is marked.
// A label that a dashed line would run through takes the other side of its
// tick, or else moves sideways as little as it must, so that every line runs
// clear of every text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/approximation_picture.h"

namespace radexo {

struct PictureShape {
    enum class Kind {
        Line,        // x1,y1 to x2,y2
        DashedLine,  // x1,y1 to x2,y2
        Band,        // the rectangle x1,y1 to x2,y2, filled
        Marker,      // a small triangle pointing up at x1,y1
        Text,        // text on the baseline y1, placed at x1 by `align`
    };
    enum class Tone { Axis, Band, Candidate, Approximation, Text, Note, Heading };
    enum class Align { Left, Centre, Right };

    Kind kind = Kind::Line;
    Tone tone = Tone::Axis;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string text;
    Align align = Align::Left;
};

// The band of the picture that shows one row, with its memo line: the text
// alternative of that part of the picture.
struct PictureRowBox {
    double top = 0, height = 0;
    std::string line;
};

struct PictureLayout {
    double width = 0, height = 0;
    std::vector<PictureShape> shapes;
    // One box a row, the approximation under a half's last row included.
    std::vector<PictureRowBox> rows;
    // Every line of the memo the picture draws, in reading order, as the
    // memo prints it: the equation, the headings, the steps (one a row) and
    // the approximations.
    std::vector<PictureRowBox> lines;
};

// The font the texts are measured for: its pixel size, and the room left for
// labels beside the lines.
constexpr double kPictureFontPixels = 12;
constexpr double kPictureMinWidth = 480;
constexpr double kPictureMaxWidth = 8000;

// The room a text of the picture takes, by the font's metrics rounded up:
// at least the advance and the ink's height above and below the baseline
// that the font draws it with (checked against the font in the window's
// tests).
constexpr double kPictureAscent = 12;
constexpr double kPictureDescent = 3;
double PictureTextWidth(std::string_view text, bool bold = false);
struct PictureBox {
    double left = 0, top = 0, right = 0, bottom = 0;
};
// The box of a Text shape.
PictureBox TextBox(const PictureShape& text);

// The picture at `width` pixels (kept within kPictureMinWidth and
// kPictureMaxWidth); an empty picture lays out nothing but its size.
PictureLayout LayOutPicture(const ApproximationPicture& picture, double width);

// The colour of a tone, as "#rrggbb": dark on white, every text at a contrast
// of at least 4.5:1.
const char* ToneColour(PictureShape::Tone tone);
// The band's fill, light enough for the labels drawn over its ends.
constexpr const char* kBandFill = "#d6e6ff";

// The picture as an SVG document (UTF-8), white behind it.
std::string PictureSvg(const PictureLayout& layout);

}  // namespace radexo
