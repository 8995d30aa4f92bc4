#include "core/root_approximation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/tools/approximation_line_checker.h"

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

// The problems the independent checker finds in a block, joined for a message.
std::string Problems(const Lines& lines) {
    std::string out;
    for (const std::string& p : checker::CheckBlock(lines))
        out += p + "\n";
    return out;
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
        EXPECT_EQ(Problems(out.lines), "") << Describe(c.in);
    }
}

TEST(ApproximateRoot, EveryStatementHoldsOfThePrintedNumbers) {
    // Runs whose lines used to state something false: a relation the wrong
    // way, a power rounded wrongly, a bracket that misses the root, equal
    // candidates. The checker reads every printed number back and checks
    // each statement with its own exact arithmetic.
    const Inputs cases[] = {
        {"0.5", "3", "0.001"},          // "0.7937^3=0.499999005953>0.5"
        {"1.99996165", "2", "0.0001"},  // "1.4142^2=1.99996164>1.99996165"
        {"2", "-2", "0.1"},             // negative index: the relations turn round
        {"2", "-4", "0.001"},
        {"-3", "-3", "0.01"},    // negative index and radicand
        {"1.0001", "2", "0.1"},  // "1<x<1"
        {"0.3", "5", "0.125"},
        {"0.5", "4", "0.01"},
        {"3", "2.5", "0.1"},  // fractional indices
        {"0.04182129", "2.5", "0.0000001"},
        {"210.65", "2.5", "0.2"},  // "8.5<x<8.5"
        {"2", "1.5", "0.00001"},
        {"-3", "0.6", "0.01"},  // the negative case under a fraction of odd terms
        {"-0.5", "3", "0.001"},
        {"-7", "5", "0.0000001"},
        {"636", "5", "0.0005"},  // "3.6365^5=635.942660648204", not ...205
        {"75.7", "4", "0.0000005"},
        {"0.021324642", "-3", "0.2"},
        {"21.4", "-2", "0.000001"},
        {"10", "-3", "0.1"},
        {"0.1187", "-2", "0.2"},
        {"8000", "3.5", "0.3"},  // "13.0367268973768^3.5=8000<8000"
        {"8500", "2", "0.3"},
        {"2000000", "2", "0.05882352941176453"},
        {"1.0000001", "2000", "0.3"},        // powers far off in extended precision
        {"0.037037037037037", "-3", "0.1"},  // 3^(-3) prints as the radicand
        {"200000000001", "2", "0.1"},
        {"300000000001", "2", "0.1"},  // no longer refused
        {"461172331", "2", "0.0001"},
        {"0.001", "2", "0.1"},
    };
    for (const Inputs& in : cases) {
        const RootOutcome out = ApproximateRoot(in.radicand, in.index, in.bound);
        EXPECT_FALSE(out.warning) << Describe(in);
        EXPECT_FALSE(out.error) << Describe(in) << ": " << out.error.value_or("");
        ASSERT_GT(out.lines.size(), 3u) << Describe(in);
        EXPECT_EQ(Problems(out.lines), "") << Describe(in);
    }
    // The lines quoted above, as they now read.
    const Lines cube = ApproximateRoot("0.5", "3", "0.001").lines;
    EXPECT_EQ(cube.back(), "因此x大约是0.7937或0.7938。");
    EXPECT_EQ(cube[cube.size() - 2],
              "又因为0.7937^3=0.499999005953<0.5，0.7938^3=0.500188017672>0.5，"
              "所以0.7937<x<0.7938。");
    EXPECT_EQ(ApproximateRoot("1.99996165", "2", "0.0001").lines[7],
              "→又因为1.4142^2=1.99996164<1.99996165，1.4143^2=2.00024449>1.99996165，"
              "所以1.4142<x<1.4143。");
    EXPECT_EQ(ApproximateRoot("636", "5", "0.0005").lines[6],
              "又因为3.6365^5=635.942660648205<636，3.6366^5=636.030104294175>636，"
              "所以3.6365<x<3.6366。");
    // Where a first step's candidate has a power that prints as the
    // radicand, it moves outwards; finer steps cannot be stated and the run
    // ends with the first step's pair.
    EXPECT_EQ(ApproximateRoot("0.037037037037037", "-3", "0.1").lines,
              (Lines{kStars, "x^-3=0.037037037037037.\n",
                     "因为2^(-3)=0.125>0.037037037037037，4^(-3)=0.015625<0.037037037037037，"
                     "所以2<x<4。",
                     "因此x大约是2或4。"}));
}

TEST(ApproximateRoot, EveryBlockOfTheGoldenTableHolds) {
    std::ifstream table(RADEXO_SOURCE_DIR "/tests/golden/root_approximation.tsv");
    ASSERT_TRUE(table);
    std::string row;
    int blocks = 0;
    while (std::getline(table, row)) {
        const size_t at = row.find("\tL:");
        if (!row.starts_with("ApproximateRoot\t") || at == std::string::npos)
            continue;
        Lines lines;
        std::string line;
        const std::string joined = row.substr(at + 3);
        for (size_t i = 0; i < joined.size(); ++i) {
            if (joined[i] == '\x1f') {
                lines.push_back(line);
                line.clear();
            } else if (joined.compare(i, 2, "\\n") == 0) {
                line += '\n';
                ++i;
            } else {
                line += joined[i];
            }
        }
        lines.push_back(line);
        ++blocks;
        EXPECT_EQ(Problems(lines), "") << row.substr(0, at);
    }
    EXPECT_GT(blocks, 20);
}

TEST(ApproximateRoot, TheCheckerFindsThePreviousFalseLines) {
    // Lines the program printed before, each with one false statement: the
    // checker must not take them.
    const std::string head[] = {kStars, "x^3=0.5.\n"};
    const std::string wrong[] = {
        "又因为0.7936^3=0.499810041856<0.5，0.7937^3=0.499999005953>0.5，所以0.7936<x<0.7937。",
        "因为0.7^3=0.343<0.5，0.8^3=0.512>0.5，所以0.7<x<0.79。",  // another pair
        "因为0.7^3=0.34<0.5，0.8^3=0.512>0.5，所以0.7<x<0.8。",    // a power cut short
        "因为0.7^3=0.343<0.5，0.8^3=0.512>0.5，所以0.8<x<0.8。",   // equal candidates
        "因为0.79^3=0.493039<0.5，0.79^3=0.493039>0.5，所以0.79<x<0.79。",
    };
    for (const std::string& line : wrong) {
        const Lines block{head[0], head[1], line, "因此x大约是0.7或0.8。"};
        EXPECT_NE(Problems(block), "") << line;
    }
    EXPECT_NE(Problems({kStars, "x^-2=2.\n", "如果x为正数：",
                        "→因为0.7^(-2)=2.04081632653061<2，0.8^(-2)=1.5625>2，所以0.7<x<0.8。",
                        "→因此x大约是0.7或0.8。"}),
              "");
    EXPECT_NE(Problems({kStars, "x^2=1.99996165.\n", "如果x为正数：",
                        "→因为1.4142^2=1.99996164<1.99996165，1.4143^2=2.00024449>1.99996165，"
                        "所以1.4142<x<1.4143。",
                        "→因此x大约是1.4142或1.4144。"}),
              "");
    EXPECT_NE(Problems({kStars, "x^2.5=3.\n",
                        "因为1^2.5=1<3，2^2.5=5.65685424949239>3，所以1<x<2。",  // ...238 is right
                        "因此x大约是1或2。"}),
              "");
    // And it takes a true block.
    EXPECT_EQ(
        Problems({kStars, "x^2.5=3.\n", "因为1^2.5=1<3，2^2.5=5.65685424949238>3，所以1<x<2。",
                  "因此x大约是1或2。"}),
        "");
}

TEST(ApproximateRoot, RandomRunsStateOnlyWhatHolds) {
    // A fixed sample of the runs a user may try: typed radicands of 1 to 9
    // digits from 0.001 to 10^6, the indices and bounds below. Refused runs
    // and runs ended by an error before their first step have nothing to
    // check; a run ended by an error after some steps is checked as far as
    // it went.
    std::mt19937_64 random(20261218);
    std::uniform_int_distribution<int> digitCount(1, 9), place(-3, 6);
    const char* const indices[] = {"2", "3", "4", "5", "7", "-2", "-3", "0.5", "1.5", "2.5"};
    const char* const bounds[] = {"1",     "0.5",    "0.1",     "0.05",     "0.01",
                                  "0.001", "0.0001", "0.00001", "0.000001", "0.0000001"};
    int checked = 0;
    for (int i = 0; i < 1500; ++i) {
        std::string digits;
        const int count = digitCount(random);
        for (int k = 0; k < count; ++k)
            digits += static_cast<char>('0' + (k == 0 ? 1 + random() % 9 : random() % 10));
        const std::string radicand = digits + "E" + std::to_string(place(random) - count + 1);
        const Inputs in{radicand.c_str(), indices[random() % std::size(indices)],
                        bounds[random() % std::size(bounds)]};
        const RootOutcome out = ApproximateRoot(in.radicand, in.index, in.bound);
        if (out.lines.size() <= 3)
            continue;
        ++checked;
        EXPECT_EQ(Problems(out.lines), "") << Describe(in);
    }
    EXPECT_GT(checked, 1000);
}

TEST(ApproximateRoot, HostileIndicesStayBoundedAndTrue) {
    // Exact arithmetic has a budget: a huge or long index either gives true
    // lines, fewer of them, or the errors it always gave.
    struct Case {
        Inputs in;
        bool lines;
    };
    const Case cases[] = {
        {{"1.0000001", "999", "0.0000001"}, true},
        {{"1.5", "101", "0.0000001"}, true},
        // 1.1^99999 cannot be rounded within the budget, and the first step's
        // fallback, 1.2^99999, overflows.
        {{"1.0000001", "99999", "0.0000001"}, false},
        {{"1.5", "0.123456789012345", "0.0000001"}, true},
        {{"2", "20001", "0.0000001"}, false},  // 2^20001 overflows
        {{"1E-300", "7", "0.0000001"}, true},
        {{"123456789012345", "3", "0.0000001"}, true},
        {{"1E-300", "-7", "0.0000001"}, false},  // a root past 2^63 / 10^13
        {{"1E-300", "2", "0.0000001"}, true},
    };
    for (const Case& c : cases) {
        const RootOutcome out = ApproximateRoot(c.in.radicand, c.in.index, c.in.bound);
        EXPECT_FALSE(out.warning) << Describe(c.in);
        EXPECT_EQ(out.lines.size() > 3, c.lines) << Describe(c.in) << out.error.value_or("");
        EXPECT_LE(out.lines.size(), 40u) << Describe(c.in);
        for (const std::string& line : out.lines) {
            // Two candidates of one step are never printed equal.
            const size_t so = line.rfind("所以");
            if (so == std::string::npos)
                continue;
            std::string tail = line.substr(so + std::string("所以").size());
            const size_t at = tail.find("x");
            EXPECT_NE(tail.substr(0, at - 1), tail.substr(at + 2, tail.size() - at - 2 - 3))
                << line;
        }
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
        // Decided exactly on the radicand's text, so roots with no exact
        // double are refused too.
        {{"0.01", "2", "0.1"}, kRational},
        {{"1.21", "2", "0.1"}, kRational},
        {{"1.21E2", "2", "0.1"}, kRational},
        {{"0.0001", "4", "0.1"}, kRational},
        {{"12345.6789", "1", "0.1"}, kRational},
        {{"-0.001", "3", "0.1"}, kRational},
        {{"1.00000000000020000000000001", "2", "0.1"}, kRational},  // 1.0000000000001
        // A text of more than 15 digits that prints as 4: the lines would
        // be about 4.
        {{"4.00000000000000000001", "2", "0.1"}, kRational},
        // Negative and fractional indices: the index is the fraction it
        // prints as.
        {{"4", "-2", "0.1"}, kRational},       // 0.5
        {{"0.25", "-2", "0.1"}, kRational},    // 2
        {{"2", "0.5", "0.1"}, kRational},      // 4
        {{"1.5", "0.5", "0.1"}, kRational},    // 2.25
        {{"8", "1.5", "0.1"}, kRational},      // 4
        {{"0.001", "1.5", "0.1"}, kRational},  // 0.01
        {{"32", "2.5", "0.1"}, kRational},     // 4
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
        // A negative radicand under an index whose power is never negative:
        // 0.5 = 1/2, 1.5 = 3/2, 2.5 = 5/2 (no real power of a negative number)
        // and 0.4 = 2/5 (an even numerator); 0.6 = 3/5 runs.
        {{"-8", "0.5", "0.1"}, {}, "Invalid floating point operation"},
        {{"-5", "1.5", "0.1"}, {}, "Invalid floating point operation"},
        {{"-5", "2.5", "0.01"}, {}, "Invalid floating point operation"},
        {{"-8", "0.4", "0.1"}, {}, "Invalid floating point operation"},
        {{"-8", "-1.5", "0.1"}, {}, "Invalid floating point operation"},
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
        // A working root of 1 has no integer digits; the pair moves off it
        // to hold the root.
        {{"1.0001", "2", "0.1"}, 10, 3, "→因为1^2=1<1.0001，1.1^2=1.21>1.0001，所以1<x<1.1。"},
        {{"1.0001", "2", "0.1"},
         10,
         4,
         "→又因为1^2=1<1.0001，1.01^2=1.0201>1.0001，所以1<x<1.01。"},
        {{"0.001", "2", "0.1"}, 10, 7, "→因为(-0)^2=0<0.001，(-0.1)^2=0.01>0.001，所以-0>x>-0.1。"},
        {{"0.001", "2", "0.1"}, 10, 9, "→因此x大约是-0.03或-0.04。"},
        // A negative index: T is parenthesised, N bare in the second half's
        // refinements, and the lower candidate's power is the greater.
        {{"2", "-2", "0.1"}, 10, 1, "x^-2=2.\n"},
        {{"2", "-2", "0.1"},
         10,
         3,
         "→因为0.7^(-2)=2.04081632653061>2，0.8^(-2)=1.5625<2，所以0.7<x<0.8。"},
        {{"2", "-2", "0.1"},
         10,
         7,
         "→因为(-0.7)^(-2)=2.04081632653061>2，(-0.8)^(-2)=1.5625<2，所以-0.7>x>-0.8。"},
        {{"2", "-2", "0.1"},
         10,
         8,
         "→又因为(-0.7)^-2=2.04081632653061>2，(-0.71)^-2=1.98373338623289<2，所以-0.7>x>-0.71。"},
        {{"-3", "-3", "0.01"},
         6,
         2,
         "因为(-0.6)^(-3)=-4.62962962962963<-3，(-0.7)^(-3)=-2.91545189504373>-3，"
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
    // case shows the printed reciprocal. Step k has candidates of k + 1
    // digits, so refinement stops after step 14: a 16th digit cannot be
    // printed.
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
        EXPECT_EQ(out.lines.size(), static_cast<size_t>(std::min(1 + c.d, 14) + 4)) << Describe(in);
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
        // The working root rounds up to 0.79, above the root 0.786: the pair
        // moves down a step.
        {{"0.3", "5", "0.125"}, 5, "因此x大约是0.78或0.79。"},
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
        // Bound 0.3 asks for 16 digits; the run stops at 15.
        {{"8000", "3.5", "0.3"}, "因此x大约是13.0367268973767或13.0367268973768。", ""},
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
