#include "core/approximation_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/root_approximation.h"

namespace radexo {
namespace {

using Lines = std::vector<std::string>;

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
        // Equal candidates at every step: each row still shows a line.
        {"1.0001",
         "2",
         "0.1",
         "x^2=1.0001.",
         {{"如果x为正数：", {{"1", "1"}, {"1", "1"}}, {"1", "1"}},
          {"如果x为负数：", {{"-1", "-1"}, {"-1", "-1"}}, {"-1", "-1"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.radicand) + " " + c.index + " " + c.bound);
        const RootOutcome outcome = ApproximateRoot(c.radicand, c.index, c.bound);
        ASSERT_FALSE(outcome.warning);
        ASSERT_FALSE(outcome.error);
        const ApproximationPicture picture = PictureOfBlock(outcome.lines, 0, outcome.lines.size());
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
                EXPECT_EQ(row.zoom, k == 0 ? "" : "×1" + std::string(k, '0'));
                // The text alternative is the memo's line, arrow left off.
                EXPECT_NE(row.line.find(row.first), std::string::npos);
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
    const ApproximationPicture picture = PictureOfBlock(outcome.lines, 0, outcome.lines.size());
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
    EXPECT_TRUE(PictureOfBlock(refused.lines, 0, refused.lines.size()).empty());
    // A run ended by a number error after its first two lines draws nothing.
    const RootOutcome cut = ApproximateRoot("2000", "-3", "0.1");
    ASSERT_TRUE(cut.error);
    const ApproximationPicture picture = PictureOfBlock(cut.lines, 0, cut.lines.size());
    EXPECT_TRUE(picture.empty());
    EXPECT_EQ(picture.equation, "x^-3=2000.");
}

TEST(ApproximationPicture, TheBlockAroundALine) {
    const std::string stars(kBlockStartLine);
    const Lines lines = {"read from a file", stars, "x^2=2.\n", "a", stars, "x^3=10.\n", "b"};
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
}

}  // namespace
}  // namespace radexo
