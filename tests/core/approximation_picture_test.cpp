#include "core/approximation_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/picture_layout.h"
#include "core/root_approximation.h"

namespace radexo {
namespace {

struct Step {
    const char* first;
    const char* second;
};

struct Half {
    const char* heading;
    std::vector<Step> steps;
    Step approximation;
};

struct Case {
    const char* radicand;
    const char* index;
    const char* bound;
    const char* equation;
    std::vector<Half> halves;
};

TEST(ApproximationPicture, RowsFollowTheMemoLineForLine) {
    const Case cases[] = {
        {"2",
         "2",
         "0.1",
         "x^2=2.",
         {{"如果x为正数：", {{"1", "2"}, {"1.4", "1.5"}, {"1.41", "1.42"}}, {"1.41", "1.42"}},
          {"如果x为负数：",
           {{"-1", "-2"}, {"-1.4", "-1.5"}, {"-1.41", "-1.42"}},
           {"-1.41", "-1.42"}}}},
        {"-30",
         "3",
         "0.1",
         "x^3=-30.",
         {{"", {{"-3", "-4"}, {"-3.1", "-3.2"}, {"-3.1", "-3.11"}}, {"-3.1", "-3.11"}}}},
        {"10",
         "3",
         "0.001",
         "x^3=10.",
         {{"",
           {{"2", "3"}, {"2.1", "2.2"}, {"2.15", "2.16"}, {"2.154", "2.155"}, {"2.1544", "2.1545"}},
           {"2.1544", "2.1545"}}}},
        // Bound 1: one refinement line, so two rows in each half.
        {"2",
         "2",
         "1",
         "x^2=2.",
         {{"如果x为正数：", {{"1", "2"}, {"1.4", "1.5"}}, {"1.4", "1.5"}},
          {"如果x为负数：", {{"-1", "-2"}, {"-1.4", "-1.5"}}, {"-1.4", "-1.5"}}}},
        // A root below 1: the first step brackets it between 0 and 0.1, and
        // the negative half prints "-0".
        {"0.001",
         "2",
         "0.1",
         "x^2=0.001.",
         {{"如果x为正数：", {{"0", "0.1"}, {"0.03", "0.04"}}, {"0.03", "0.04"}},
          {"如果x为负数：", {{"-0", "-0.1"}, {"-0.03", "-0.04"}}, {"-0.03", "-0.04"}}}},
        // A negative index: "(-2)" in most lines, a bare -2 in the second
        // half's refinements.
        {"2",
         "-2",
         "0.1",
         "x^-2=2.",
         {{"如果x为正数：", {{"0.7", "0.8"}, {"0.7", "0.71"}}, {"0.7", "0.71"}},
          {"如果x为负数：", {{"-0.7", "-0.8"}, {"-0.7", "-0.71"}}, {"-0.7", "-0.71"}}}},
        // A negative bound counts its places as the positive one does.
        {"7",
         "3",
         "-0.1",
         "x^3=7.",
         {{"", {{"1", "2"}, {"1.9", "2"}, {"1.91", "1.92"}}, {"1.91", "1.92"}}}},
        // A fractional index is neither even nor negative: one half.
        {"10",
         "2.5",
         "0.1",
         "x^2.5=10.",
         {{"", {{"2", "3"}, {"2.5", "2.6"}, {"2.51", "2.52"}}, {"2.51", "2.52"}}}},
        // A working root of 1: the pair moves off it to hold the root, and
        // each row stays inside the row above.
        {"1.0001",
         "2",
         "0.1",
         "x^2=1.0001.",
         {{"如果x为正数：", {{"1", "1.1"}, {"1", "1.01"}}, {"1", "1.01"}},
          {"如果x为负数：", {{"-1", "-1.1"}, {"-1", "-1.01"}}, {"-1", "-1.01"}}}},
        // A negative index and radicand: the relations of the lines turn
        // round, the conclusions read as before.
        {"-3",
         "-3",
         "0.01",
         "x^-3=-3.",
         {{"", {{"-0.6", "-0.7"}, {"-0.69", "-0.7"}, {"-0.693", "-0.694"}}, {"-0.693", "-0.694"}}}},
        // The first step's candidate 3 moved outwards: no finer step can be
        // stated, so one row.
        {"0.037037037037037",
         "-3",
         "0.1",
         "x^-3=0.037037037037037.",
         {{"", {{"2", "4"}}, {"2", "4"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.radicand) + " " + c.index + " " + c.bound);
        const RootOutcome outcome = ApproximateRoot(c.radicand, c.index, c.bound);
        ASSERT_FALSE(outcome.warning);
        ASSERT_FALSE(outcome.error);
        const ApproximationPicture picture =
            PictureOfBlock(ResultLines(outcome.lines), 0, outcome.lines.size());
        EXPECT_EQ(picture.equation, c.equation);
        ASSERT_EQ(picture.halves.size(), c.halves.size());
        for (size_t h = 0; h < c.halves.size(); ++h) {
            const PictureHalf& half = picture.halves[h];
            EXPECT_EQ(half.heading, c.halves[h].heading);
            ASSERT_EQ(half.rows.size(), c.halves[h].steps.size());
            for (size_t k = 0; k < half.rows.size(); ++k) {
                const PictureRow& row = half.rows[k];
                EXPECT_EQ(row.first, c.halves[h].steps[k].first) << k;
                EXPECT_EQ(row.second, c.halves[h].steps[k].second) << k;
                EXPECT_EQ(row.zoom,
                          (std::vector<std::string>{"", "×10", "×100", "×1000", "×10000"}[k]));
                // The text alternative is the memo's line as printed, "→"
                // and all: a block's steps follow its two first lines, and
                // in an even block its heading, and the second half's after
                // the first half's approximation and the second heading.
                const size_t steps = half.rows.size();
                const size_t at = c.halves.size() == 1 ? 2 + k : 3 + k + h * (steps + 2);
                EXPECT_EQ(row.line, outcome.lines.at(at));
                // Both candidates stand on the row's line.
                EXPECT_LT(row.viewFrom, row.viewTo);
                for (double v : {row.firstValue, row.secondValue}) {
                    EXPECT_LE(row.viewFrom, v);
                    EXPECT_GE(row.viewTo, v);
                }
                // A later row shows the interval of the row above.
                if (k > 0 && half.rows[k - 1].firstValue != half.rows[k - 1].secondValue) {
                    EXPECT_DOUBLE_EQ(row.viewFrom, std::min(half.rows[k - 1].firstValue,
                                                            half.rows[k - 1].secondValue));
                    EXPECT_DOUBLE_EQ(row.viewTo, std::max(half.rows[k - 1].firstValue,
                                                          half.rows[k - 1].secondValue));
                }
            }
            EXPECT_EQ(half.approximationFirst, c.halves[h].approximation.first);
            EXPECT_EQ(half.approximationSecond, c.halves[h].approximation.second);
        }
    }
}

TEST(ApproximationPicture, AFineBoundGivesARowForEveryPlace) {
    const RootOutcome outcome = ApproximateRoot("2", "3", "1e-15");
    const ResultLines lines(outcome.lines);
    const ApproximationPicture picture = PictureOfBlock(lines, 0, lines.size());
    ASSERT_EQ(picture.halves.size(), 1u);
    // Every step line of the block is a row; the block's other lines are the
    // asterisks, the equation and the approximation.
    EXPECT_EQ(picture.halves[0].rows.size(), outcome.lines.size() - 3);
    EXPECT_EQ(picture.halves[0].rows.back().zoom,
              "×1" + std::string(picture.halves[0].rows.size() - 1, '0'));
}

TEST(ApproximationPicture, RefusedAndCutShortRuns) {
    // A refused exact root leaves no lines, so nothing to draw.
    const RootOutcome refused = ApproximateRoot("4", "2", "0.1");
    ASSERT_TRUE(refused.warning);
    EXPECT_TRUE(PictureOfBlock(ResultLines(refused.lines), 0, refused.lines.size()).empty());
    // A run ended by a number error after its first two lines draws nothing.
    const RootOutcome cut = ApproximateRoot("2000", "-3", "0.1");
    ASSERT_TRUE(cut.error);
    const ApproximationPicture picture =
        PictureOfBlock(ResultLines(cut.lines), 0, cut.lines.size());
    EXPECT_TRUE(picture.empty());
    EXPECT_EQ(picture.equation, "x^-3=2000.");
}

TEST(ApproximationPicture, TheBlockAroundALine) {
    const ResultLines lines = {"read from a file", kBlockStartLine, "x^2=2.\n", "a",
                               kBlockStartLine,    "x^3=10.\n",     "b"};
    struct {
        size_t at;
        size_t first, last;
    } const cases[] = {{0, 4, 7}, {1, 1, 4}, {3, 1, 4}, {4, 4, 7}, {6, 4, 7}, {99, 4, 7}};
    for (const auto& c : cases) {
        const BlockRange range = BlockAround(lines, c.at);
        EXPECT_EQ(range.first, c.first) << c.at;
        EXPECT_EQ(range.last, c.last) << c.at;
    }
    const BlockRange none = BlockAround({"no block"}, 0);
    EXPECT_EQ(none.first, none.last);

    // Blocks of a file may be long: starts found across many lines, both ways.
    ResultLines longer;
    const auto filler = [&](int count) {
        for (int i = 0; i < count; ++i)
            longer.push_back("line");
    };
    filler(300);
    longer.push_back(kBlockStartLine);  // 300
    filler(700);
    longer.push_back(kBlockStartLine);  // 1001
    filler(1000);
    const struct {
        size_t at;
        BlockRange want;
    } far[] = {{0, {1001, 2002}},    {299, {1001, 2002}},  {300, {300, 1001}},  {1000, {300, 1001}},
               {1001, {1001, 2002}}, {2001, {1001, 2002}}, {5000, {1001, 2002}}};
    for (const auto& c : far)
        EXPECT_EQ(BlockAround(longer, c.at), c.want) << c.at;
}

// Whether the segment from (x1, y1) to (x2, y2) meets the box: the segment
// clipped to the box's slabs (Liang and Barsky) leaves something.
bool Crosses(const PictureShape& line, const PictureBox& box) {
    double from = 0, to = 1;
    const double dx = line.x2 - line.x1, dy = line.y2 - line.y1;
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {line.x1 - box.left, box.right - line.x1, line.y1 - box.top,
                        box.bottom - line.y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            from = std::max(from, t);
        else
            to = std::min(to, t);
    }
    return from <= to;
}

std::string Describe(const PictureShape& s) {
    return "\"" + s.text + "\" at " + std::to_string(s.x1) + "," + std::to_string(s.y1);
}

// The dashed zoom lines run clear of every text of the picture, and no two
// texts cover each other, whatever the run, its half and the picture's width:
// long labels (1.4142, -1.41421), labels at the ends of their lines, both
// halves of an even index.
TEST(ApproximationPicture, DashedLinesRunClearOfEveryLabel) {
    const struct {
        const char* radicand;
        const char* index;
        const char* bound;
    } runs[] = {
        {"2", "2", "0.1"},       {"2", "2", "0.0001"},      {"2", "2", "0.00001"},
        {"2", "2", "1e-15"},     {"10", "3", "0.001"},      {"1.0001", "2", "0.001"},
        {"-30", "3", "0.01"},    {"2", "-2", "0.001"},      {"0.001", "2", "0.0001"},
        {"7", "3", "0.0001"},    {"-3", "-3", "0.01"},      {"99999", "2", "0.001"},
        {"0.5", "3", "0.00001"}, {"1000000", "7", "0.001"}, {"3", "2", "0.000001"},
    };
    for (const auto& run : runs) {
        const RootOutcome outcome = ApproximateRoot(run.radicand, run.index, run.bound);
        ASSERT_FALSE(outcome.warning || outcome.error) << run.radicand << " " << run.index;
        const ApproximationPicture picture =
            PictureOfBlock(ResultLines(outcome.lines), 0, outcome.lines.size());
        for (double width : {480.0, 760.0, 1200.0, 2000.0}) {
            SCOPED_TRACE(std::string(run.radicand) + " " + run.index + " " + run.bound + " at " +
                         std::to_string(width));
            const PictureLayout layout = LayOutPicture(picture, width);
            std::vector<const PictureShape*> texts, dashes;
            for (const PictureShape& s : layout.shapes)
                (s.kind == PictureShape::Kind::Text ? texts : dashes).push_back(&s);
            std::erase_if(dashes, [](const PictureShape* s) {
                return s->kind != PictureShape::Kind::DashedLine;
            });
            ASSERT_FALSE(dashes.empty());
            for (const PictureShape* text : texts) {
                const PictureBox box = TextBox(*text);
                for (const PictureShape* dash : dashes)
                    EXPECT_FALSE(Crosses(*dash, box)) << Describe(*text);
                for (const PictureShape* other : texts) {
                    const PictureBox b = TextBox(*other);
                    const bool overlap = box.left < b.right && b.left < box.right &&
                                         box.top < b.bottom && b.top < box.bottom;
                    EXPECT_FALSE(other != text && overlap)
                        << Describe(*text) << " and " << Describe(*other);
                }
            }
        }
    }
}

// The laid-out picture: every row's labels are the memo's candidates, every
// shape stays within the picture, and the SVG says the same.
TEST(ApproximationPicture, LayoutAndSvgCarryTheMemoTexts) {
    const RootOutcome outcome = ApproximateRoot("2", "2", "0.1");
    const ApproximationPicture picture =
        PictureOfBlock(ResultLines(outcome.lines), 0, outcome.lines.size());
    for (double width : {100.0, 760.0, 2000.0}) {
        const PictureLayout layout = LayOutPicture(picture, width);
        EXPECT_GE(layout.width, kPictureMinWidth);
        ASSERT_EQ(layout.rows.size(), 6u);
        EXPECT_EQ(layout.rows[1].line, "→又因为1.4^2=1.96<2，1.5^2=2.25>2，所以1.4<x<1.5。");
        // Every line drawn reads as the memo prints it, in the memo's order:
        // all of the block but its asterisks, the equation without its line
        // feed.
        std::vector<std::string> read;
        for (const PictureRowBox& line : layout.lines)
            read.push_back(line.line);
        std::vector<std::string> memo(outcome.lines.begin() + 1, outcome.lines.end());
        memo[0].pop_back();
        EXPECT_EQ(read, memo);
        std::vector<std::string> texts;
        for (const PictureShape& s : layout.shapes) {
            for (double x : {s.x1, s.x2})
                EXPECT_TRUE(x >= 0 && x <= layout.width) << s.text;
            for (double y : {s.y1, s.y2})
                EXPECT_TRUE(y >= 0 && y <= layout.height) << s.text;
            if (s.kind == PictureShape::Kind::Text)
                texts.push_back(s.text);
        }
        for (const char* expected :
             {"x^2=2.", "如果x为正数：", "1.41", "1.42", "×100", "因此x大约是1.41或1.42。", "-1.42",
              "因此x大约是-1.41或-1.42。"})
            EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
        const long markers = std::count_if(
            layout.shapes.begin(), layout.shapes.end(),
            [](const PictureShape& s) { return s.kind == PictureShape::Kind::Marker; });
        EXPECT_EQ(markers, 4);  // both candidates of each half's approximation
    }
    const std::string svg = PictureSvg(LayOutPicture(picture, 760));
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find(">因此x大约是1.41或1.42。</text>"), std::string::npos);
    // The relation signs of a memo line are escaped; characters XML forbids
    // (a file's memo may hold any) become U+FFFD.
    const std::pair<const char*, const char*> texts[] = {
        {"a<b&c", ">a&lt;b&amp;c</text>"},
        {"x\x01y\x0Bz\x1F", ">x\uFFFDy\uFFFDz\uFFFD</text>"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", ">\uFFFD\uFFFD\uFFFD</text>"},
        {"tab\there", ">tab\there</text>"},
    };
    for (const auto& [equation, written] : texts) {
        ApproximationPicture signs;
        signs.equation = equation;
        signs.halves.push_back(
            PictureHalf{{}, {PictureRow{"l", "1", "2", 1, 2, 0, 3, {}}}, {}, {}, {}, {}});
        EXPECT_NE(PictureSvg(LayOutPicture(signs, 760)).find(written), std::string::npos)
            << equation;
    }
}

}  // namespace
}  // namespace radexo
