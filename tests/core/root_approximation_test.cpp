#include "core/root_approximation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace radexo {
namespace {

using Lines = std::vector<std::string>;

const std::string kStars(50, '*');
const std::string kRational = "此开方根为有理数，不可进行无限逼近求根！";
const std::string kEvenNegative = "当根指数为偶数时，底数不能小于0！";

struct Inputs {
    const char* radicand;
    const char* index;
    const char* bound;
};

std::string Describe(const Inputs& in) {
    return std::string("radicand '") + in.radicand + "', index '" + in.index + "', bound '" +
           in.bound + "'";
}

TEST(ApproximateRoot, WorkedExamplesLineForLine) {
    struct Case {
        Inputs in;
        Lines lines;
    };
    const Case cases[] = {
        {{"2", "2", "0.1"},
         {kStars, "x^2=2.\n", "如果x为正数：", "→因为1^2=1<2，2^2=4>2，所以1<x<2。",
          "→又因为1.4^2=1.96<2，1.5^2=2.25>2，所以1.4<x<1.5。",
          "→又因为1.41^2=1.9881<2，1.42^2=2.0164>2，所以1.41<x<1.42。", "→因此x大约是1.41或1.42。",
          "如果x为负数：", "→因为(-1)^2=1<2，(-2)^2=4>2，所以-1>x>-2。",
          "→又因为(-1.4)^2=1.96<2，(-1.5)^2=2.25>2，所以-1.4>x>-1.5。",
          "→又因为(-1.41)^2=1.9881<2，(-1.42)^2=2.0164>2，所以-1.41>x>-1.42。",
          "→因此x大约是-1.41或-1.42。"}},
        {{"10", "3", "0.001"},
         {kStars, "x^3=10.\n", "因为2^3=8<10，3^3=27>10，所以2<x<3。",
          "又因为2.1^3=9.261<10，2.2^3=10.648>10，所以2.1<x<2.2。",
          "又因为2.15^3=9.938375<10，2.16^3=10.077696>10，所以2.15<x<2.16。",
          "又因为2.154^3=9.993948264<10，2.155^3=10.007873875>10，所以2.154<x<2.155。",
          "又因为2.1544^3=9.999516957184<10，2.1545^3=10.000909453625>10，所以2.1544<x<2.1545。",
          "因此x大约是2.1544或2.1545。"}},
        // The working root 1.71 is stored just below 1.71, so two steps share
        // the upper candidate 1.71.
        {{"-5", "3", "0.01"},
         {kStars, "x^3=-5.\n", "因为(-1)^3=-1>-5，(-2)^3=-8<-5，所以-1>x>-2。",
          "又因为(-1.7)^3=-4.913>-5，(-1.8)^3=-5.832<-5，所以-1.7>x>-1.8。",
          "又因为(-1.7)^3=-4.913>-5，(-1.71)^3=-5.000211<-5，所以-1.7>x>-1.71。",
          "又因为(-1.709)^3=-4.991443829>-5，(-1.71)^3=-5.000211<-5，所以-1.709>x>-1.71。",
          "因此x大约是-1.709或-1.71。"}},
    };
    for (const Case& c : cases) {
        RootOutcome out = ApproximateRoot(c.in.radicand, c.in.index, c.in.bound);
        EXPECT_FALSE(out.warning) << Describe(c.in);
        EXPECT_FALSE(out.error) << Describe(c.in);
        EXPECT_EQ(out.lines, c.lines) << Describe(c.in);
    }
}

TEST(ApproximateRoot, RefusalsGiveAWarningAndNoLines) {
    struct Case {
        Inputs in;
        std::string warning;
    };
    const Case cases[] = {
        {{"", "2", "0.1"}, "被开方数不能为空！"},
        {{"请输入被开方数", "2", "0.1"}, "被开方数不能为空！"},
        {{"", "", ""}, "被开方数不能为空！"},
        {{"2", "", "0.1"}, "根指数不能为空！"},
        {{"2", "请输入根指数", "0.1"}, "根指数不能为空！"},
        {{"abc", "请输入根指数", "0.1"}, "根指数不能为空！"},  // the radicand is not read yet
        {{"2", "0", "0.1"}, "根指数不能为0！"},
        {{"2", "0", "abc"}, "根指数不能为0！"},
        {{"-8", "2", "0.1"}, kEvenNegative},
        {{"-8", "-2", "0.1"}, kEvenNegative},
        {{"-2", "0.0", "0.1"}, kEvenNegative},  // reads as zero, which is even
        {{"-2", "00", "0.1"}, kEvenNegative},
        {{"-2", "4", "abc"}, kEvenNegative},  // the bound is not read yet
        // Roots a short decimal holds exactly.
        {{"4", "2", "0.1"}, kRational},
        {{"2.25", "2", "0.1"}, kRational},
        {{"0.25", "2", "0.1"}, kRational},
        {{"8", "3", "0.1"}, kRational},
        {{"-8", "3", "0.1"}, kRational},
        {{"0", "2", "0.1"}, kRational},
        {{"0", "3", "0.1"}, kRational},
        {{"1", "7", "0.1"}, kRational},
        {{"4", "2", "0"}, kRational},  // before the bound is used
        // Large roots where 13 decimal places lie below the extended resolution.
        {{"300000000001", "2", "0.1"}, kRational},
    };
    for (const Case& c : cases) {
        RootOutcome out = ApproximateRoot(c.in.radicand, c.in.index, c.in.bound);
        EXPECT_EQ(out.warning.value_or("(none)"), c.warning) << Describe(c.in);
        EXPECT_TRUE(out.lines.empty()) << Describe(c.in);
        EXPECT_FALSE(out.error) << Describe(c.in);
    }
}

TEST(ApproximateRoot, NumberErrorsEndTheRunKeepingTheLinesBefore) {
    struct Case {
        Inputs in;
        Lines linesBefore;
        std::string error;
    };
    const Case cases[] = {
        {{"abc", "2", "0.1"}, {}, "'abc' is not a valid floating point value"},
        {{"-abc", "2", "0.1"}, {}, "'-abc' is not a valid floating point value"},
        {{"-2", "abc", "0.1"}, {}, "'abc' is not a valid floating point value"},
        {{"2", "abc", "0.1"}, {}, "'abc' is not a valid floating point value"},
        {{"2", "2", ""}, {}, "'' is not a valid floating point value"},
        {{"4", "2", "x"}, {}, "'x' is not a valid floating point value"},
        {{"2", "0.0", "0.1"}, {}, "Floating point division by zero"},
        {{"2", "-0", "0.1"}, {}, "Floating point division by zero"},
        {{"0", "-2", "0.1"}, {}, "Floating point division by zero"},
        {{"10", "0.001", "0.1"}, {}, "Floating point overflow"},
        {{"1E400", "2", "0.1"}, {}, "Floating point overflow"},
        {{"1000000000000", "2", "0.1"}, {}, "Invalid floating point operation"},
        {{"2", "2", "0"}, {}, "Floating point division by zero"},
        {{"10000.5", "2", "0.3"}, {}, "Invalid floating point operation"},
        {{"2000", "-3", "0.1"}, {kStars, "x^-3=2000.\n"}, "Floating point division by zero"},
        {{"1E300", "20001", "0.1"}, {kStars, "x^20001=1E300.\n"}, "Floating point overflow"},
    };
    for (const Case& c : cases) {
        RootOutcome out = ApproximateRoot(c.in.radicand, c.in.index, c.in.bound);
        EXPECT_FALSE(out.warning) << Describe(c.in);
        EXPECT_EQ(out.lines, c.linesBefore) << Describe(c.in);
        EXPECT_EQ(out.error.value_or("(none)"), c.error) << Describe(c.in);
    }
}

TEST(ApproximateRoot, ChosenLinesOfOtherRuns) {
    struct Case {
        Inputs in;
        size_t blockSize;
        size_t position;  // 0-based
        std::string line;
    };
    const Case cases[] = {
        // The extended quotient of 1.1 differs from its double, so it runs.
        {{"1.21", "2", "0.1"}, 12, 4, "→又因为1.1^2=1.21<1.21，1.2^2=1.44>1.21，所以1.1<x<1.2。"},
        {{"0.01", "2", "0.1"}, 10, 3, "→因为0.1^2=0.01<0.01，0.2^2=0.04>0.01，所以0.1<x<0.2。"},
        // A working root of 1 has no integer digits and equal candidates.
        {{"1.0001", "2", "0.1"}, 10, 3, "→因为1^2=1<1.0001，1^2=1>1.0001，所以1<x<1。"},
        {{"1.0001", "2", "0.1"}, 10, 4, "→又因为1^2=1<1.0001，1^2=1>1.0001，所以1<x<1。"},
        {{"0.001", "2", "0.1"}, 10, 7, "→因为(-0)^2=0<0.001，(-0.1)^2=0.01>0.001，所以-0>x>-0.1。"},
        {{"0.001", "2", "0.1"}, 10, 9, "→因此x大约是-0.03或-0.04。"},
        // A negative index: T is parenthesised, N bare in the second half's refinements.
        {{"2", "-2", "0.1"}, 10, 1, "x^-2=2.\n"},
        {{"2", "-2", "0.1"},
         10,
         3,
         "→因为0.7^(-2)=2.04081632653061<2，0.8^(-2)=1.5625>2，所以0.7<x<0.8。"},
        {{"2", "-2", "0.1"},
         10,
         7,
         "→因为(-0.7)^(-2)=2.04081632653061<2，(-0.8)^(-2)=1.5625>2，所以-0.7>x>-0.8。"},
        {{"2", "-2", "0.1"},
         10,
         8,
         "→又因为(-0.7)^-2=2.04081632653061<2，(-0.71)^-2=1.98373338623289>2，所以-0.7>x>-0.71。"},
        {{"-3", "-3", "0.01"},
         6,
         2,
         "因为(-0.6)^(-3)=-4.62962962962963>-3，(-0.7)^(-3)=-2.91545189504373<-3，"
         "所以-0.6>x>-0.7。"},
        // A negative bound: one more decimal in the working root, d as for 0.1.
        {{"7", "3", "-0.1"}, 6, 3, "又因为1.9^3=6.859<7，2^3=8>7，所以1.9<x<2。"},
        {{"2", "2", "-0.1"}, 12, 6, "→因此x大约是1.41或1.42。"},
        // A fractional index is a positive case.
        {{"3", "2.5", "0.1"},
         6,
         3,
         "又因为1.5^2.5=2.75567596063108<3，1.6^2.5=3.23817232401242>3，所以1.5<x<1.6。"},
        // A bound above 1: its reciprocal prints as 0.1, three characters.
        {{"3", "2", "10"}, 14, 7, "→因此x大约是1.732或1.733。"},
        // Large roots print in full digits.
        {{"200000000001", "2", "0.1"},
         22,
         3,
         "→因为400000^2=160000000000<200000000001，500000^2=250000000000>200000000001，"
         "所以400000<x<500000。"},
        {{"200000000001", "2", "0.1"}, 22, 11, "→因此x大约是447213.59或447213.6。"},
    };
    for (const Case& c : cases) {
        RootOutcome out = ApproximateRoot(c.in.radicand, c.in.index, c.in.bound);
        ASSERT_FALSE(out.warning) << Describe(c.in);
        ASSERT_FALSE(out.error) << Describe(c.in);
        ASSERT_EQ(out.lines.size(), c.blockSize) << Describe(c.in);
        EXPECT_EQ(out.lines[c.position], c.line) << Describe(c.in);
    }
}

TEST(ApproximateRoot, BlockShapes) {
    // A positive or negative block has K + 4 lines, an even block 2K + 8;
    // only the second line carries a line feed.
    struct Case {
        Inputs in;
        size_t size;
    };
    const Case cases[] = {
        {{"10", "3", "0.001"}, 8},   // K = 1 + 3
        {{"10", "3", "0.05"}, 6},    // K = 1 + 1
        {{"10", "3", "0.0001"}, 9},  // K = 1 + 4
        {{"-10", "3", "0.01"}, 7},   // K = 1 + 2
        {{"1000", "2", "0.1"}, 14},  // K = 2 + 1
        {{"2", "2", "0.25"}, 10},    // K = 1 + 0
        {{"2", "-4", "0.001"}, 14},  // K = 0 + 3, root 0.84
        {{"0.5", "7", "0.01"}, 6},   // K = 0 + 2
    };
    for (const Case& c : cases) {
        RootOutcome out = ApproximateRoot(c.in.radicand, c.in.index, c.in.bound);
        ASSERT_EQ(out.lines.size(), c.size) << Describe(c.in);
        EXPECT_EQ(out.lines[0], kStars);
        for (size_t i = 0; i < out.lines.size(); ++i) {
            EXPECT_EQ(out.lines[i].find('\n') != std::string::npos, i == 1) << Describe(c.in);
        }
    }
}

TEST(ApproximateRoot, RefinementCountCountsThePrintedReciprocalOfTheBound) {
    // The cube root of 2 is 1.26, one integer digit, so K = 1 + d and the block
    // has K + 4 lines; d is the length of the printed 1/bound less one, less
    // two when the bound is negative and its reciprocal starts with "-". Each
    // case shows the printed reciprocal.
    struct Case {
        const char* bound;
        int d;
    };
    const Case cases[] = {
        {"0.1", 1},                   // 10
        {"0.01", 2},                  // 100
        {"0.001", 3},                 // 1000
        {"0.05", 1},                  // 20
        {"1", 0},                     // 1
        {"0.5", 0},                   // 2
        {"0.25", 0},                  // 4
        {"0.2", 0},                   // 5
        {"0.125", 0},                 // 8
        {"10", 2},                    // 0.1
        {"100", 3},                   // 0.01
        {"0.3", 15},                  // 3.33333333333333
        {"-0.1", 1},                  // -10
        {"-0.01", 2},                 // -100
        {"-1", 0},                    // -1
        {"-10", 2},                   // -0.1
        {"-0.25", 0},                 // -4
        {"4E-5", 4},                  // 25000
        {"0.07", 15},                 // 14.2857142857143
        {"1E-16", 3},                 // 1E16
        {"0.05882352941176453", 15},  // 17.0000000000001, though 17 once narrowed
    };
    for (const Case& c : cases) {
        const Inputs in{"2", "3", c.bound};
        RootOutcome out = ApproximateRoot(in.radicand, in.index, in.bound);
        ASSERT_FALSE(out.error) << Describe(in) << ": " << *out.error;
        EXPECT_EQ(out.lines.size(), static_cast<size_t>(1 + c.d + 4)) << Describe(in);
    }
}

TEST(ApproximateRoot, RefinementCountZeroGivesOneRefinementLine) {
    EXPECT_EQ(ApproximateRoot("0.5", "3", "1").lines,
              (Lines{kStars, "x^3=0.5.\n", "因为0.7^3=0.343<0.5，0.8^3=0.512>0.5，所以0.7<x<0.8。",
                     "又因为0.79^3=0.493039<0.5，0.8^3=0.512>0.5，所以0.79<x<0.8。",
                     "因此x大约是0.79或0.8。"}));
    struct Case {
        Inputs in;
        size_t size;
        std::string last;
    };
    const Case cases[] = {
        {{"-0.5", "3", "-1"}, 5, "因此x大约是-0.79或-0.8。"},
        {{"0.5", "2", "0.5"}, 10, "→因此x大约是-0.7或-0.71。"},
        // The working root 0.79 is stored just above 0.79: the last step's
        // candidates are 0.79 and 0.8.
        {{"0.3", "5", "0.125"}, 5, "因此x大约是0.79或0.8。"},
    };
    for (const Case& c : cases) {
        RootOutcome out = ApproximateRoot(c.in.radicand, c.in.index, c.in.bound);
        EXPECT_FALSE(out.error) << Describe(c.in);
        ASSERT_EQ(out.lines.size(), c.size) << Describe(c.in);
        EXPECT_EQ(out.lines.back(), c.last) << Describe(c.in);
    }
}

TEST(ApproximateRoot, ProductsPastThe32BitRangeKeepTrueNeighbours) {
    // The last step scales by 10^5 here: roots on both sides of 2^31 / 10^5
    // (21474.83648) and far above it still bracket the real root.
    struct Case {
        Inputs in;
        std::string last;
        std::string lastPositive;
    };
    const Case cases[] = {
        {{"461168036", "2", "0.0001"},
         "→因此x大约是-21474.8233或-21474.82331。",
         "→因此x大约是21474.8233或21474.82331。"},
        {{"461172331", "2", "0.0001"},
         "→因此x大约是-21474.9233或-21474.92331。",
         "→因此x大约是21474.9233或21474.92331。"},
        {{"500000000", "2", "0.0001"},
         "→因此x大约是-22360.67977或-22360.67978。",
         "→因此x大约是22360.67977或22360.67978。"},
        {{"8000", "3.5", "0.3"}, "因此x大约是13.0367268973768或13.0367268973768。", ""},
    };
    for (const Case& c : cases) {
        RootOutcome out = ApproximateRoot(c.in.radicand, c.in.index, c.in.bound);
        EXPECT_FALSE(out.error) << Describe(c.in);
        ASSERT_FALSE(out.lines.empty()) << Describe(c.in);
        EXPECT_EQ(out.lines.back(), c.last) << Describe(c.in);
        if (!c.lastPositive.empty()) {
            EXPECT_EQ(out.lines[out.lines.size() / 2], c.lastPositive) << Describe(c.in);
        }
    }
    const Lines big = ApproximateRoot("461172331", "2", "0.0001").lines;
    ASSERT_EQ(big.size(), 26u);
    EXPECT_EQ(big[12],
              "→又因为21474.9233^2=461172330.740883<461172331，21474.92331^2=461172331.170381>"
              "461172331，所以21474.9233<x<21474.92331。");
}

}  // namespace
}  // namespace radexo
