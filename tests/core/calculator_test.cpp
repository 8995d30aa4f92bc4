/*
 * Checks the six calculators by the text each one gives for given field texts: the warning or
 * result it returns, or the message of the NumberError it throws. Each test is a table of labelled
 * cases run through Run, so a failing case is reported by its label and the later cases still run.
 * The tests pin down which field's prompt counts as blank, the order of the blank, zero and
 * reading checks, and the signs of roots of negative radicands. They also check what Calculate
 * leaves in the result field after a warning or an error.
 */
#include "core/calculator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/number_text.h"

namespace radexo {
namespace {

// What a calculator gives: "R:" result, "W:" warning or "E:" number error.
std::string Run(const std::function<CalcOutcome()>& calc) {
    // The throw is caught here so that error cases compare as text in the same table as results
    // and warnings; any outcome that is not a warning shows as "R:".
    try {
        CalcOutcome outcome = calc();
        return (outcome.IsWarning() ? "W:" : "R:") + outcome.text;
    } catch (const NumberError& e) {
        return std::string("E:") + e.what();
    }
}

// One labelled check: the calculator call, deferred in a lambda so it runs inside Run's try block,
// and the text Run should give.
struct Case {
    const char* what;
    std::function<CalcOutcome()> calc;
    std::string expected;
};

// EXPECT_EQ rather than ASSERT_EQ, so one failing case does not hide the ones after it; the label
// names the case in the failure output.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.calc), c.expected) << c.what;
}

// A prompt text counts as a blank field only in the field it belongs to; anywhere else it is read
// as a number and fails. With both power prompts the base check comes first, so only the base
// warning shows.
TEST(Calculators, EachPromptBlanksOnlyItsOwnField) {
    const std::string notReal = "' is not a valid floating point value";
    RunCases({
        {"radicand prompt in the square root", [] { return CalcSquareRoot(kRadicandPrompt); },
         "W:被开方数不能为空！"},
        {"base prompt in the square root", [] { return CalcSquareRoot(kBasePrompt); },
         std::string("E:'") + kBasePrompt + notReal},
        {"index prompt in the radicand", [] { return CalcRoot(kRootIndexPrompt, "2"); },
         std::string("E:'") + kRootIndexPrompt + notReal},
        {"radicand prompt in the index", [] { return CalcRoot("8", kRadicandPrompt); },
         std::string("E:'") + kRadicandPrompt + notReal},
        {"exponent prompt as the base", [] { return CalcPower(kExponentPrompt, "2"); },
         std::string("E:'") + kExponentPrompt + notReal},
        {"base prompt as the exponent", [] { return CalcPower("2", kBasePrompt); },
         std::string("E:'") + kBasePrompt + notReal},
        {"both power prompts", [] { return CalcPower(kBasePrompt, kExponentPrompt); },
         "W:底数不能为空！"},
        {"prompt with a trailing space is text",
         [] { return CalcSquare(std::string(kBasePrompt) + " "); },
         std::string("E:'") + kBasePrompt + " " + notReal},
    });
}

// The text checks run before either number is read, in a fixed order: blank radicand, blank index,
// then a literal "0" index. The radicand is read before the index. For the power, the both-zero
// check compares texts, so "0" and "00" pass it and the computed 0^0 gives 1.
TEST(Calculators, TextChecksComeBeforeAnyReading) {
    RunCases({
        {"root: blank radicand before unreadable index", [] { return CalcRoot("", "x"); },
         "W:被开方数不能为空！"},
        {"root: blank index before unreadable radicand", [] { return CalcRoot("x", ""); },
         "W:根指数不能为空！"},
        {"root: literal zero index before unreadable radicand", [] { return CalcRoot("x", "0"); },
         "W:根指数不能为0！"},
        {"root: zero index before a negative radicand", [] { return CalcRoot("-8", "0"); },
         "W:根指数不能为0！"},
        {"root: a spelled-out zero is not the literal", [] { return CalcRoot("x", "0.0"); },
         "E:'x' is not a valid floating point value"},
        {"root: radicand read before index", [] { return CalcRoot("x", "y"); },
         "E:'x' is not a valid floating point value"},
        {"root: even-index check reads the index", [] { return CalcRoot("-1", "y"); },
         "E:'y' is not a valid floating point value"},
        {"power: blank base before blank exponent", [] { return CalcPower("", ""); },
         "W:底数不能为空！"},
        {"power: both-zero check is literal", [] { return CalcPower("0", "00"); }, "R:1"},
        {"power: both zero", [] { return CalcPower("0", "0"); }, "W:底数和指数不能同时为0！"},
        {"power: base read before exponent", [] { return CalcPower("x", "y"); },
         "E:'x' is not a valid floating point value"},
        {"square root: negative check after the blank check", [] { return CalcSquareRoot("-0.5"); },
         "W:底数不能小于0！"},
    });
}

TEST(Calculators, SignedRootsOfNegativeRadicands) {
    RunCases({
        {"odd index", [] { return CalcRoot("-27", "3"); }, "R:-3"},
        {"fractional index", [] { return CalcRoot("-8", "2.5"); }, "R:2.29739670999407"},
        {"negative odd index", [] { return CalcRoot("-8", "-3"); }, "R:-0.5"},
        {"index below one", [] { return CalcRoot("-2", "0.5"); }, "R:4"},
        {"negative even index", [] { return CalcRoot("-8", "-2"); },
         "W:当根指数为偶数时，被开方数不能小于0！"},
        {"an index that reads as exactly 4", [] { return CalcRoot("-8", "4.0000000000000000001"); },
         "W:当根指数为偶数时，被开方数不能小于0！"},
        // The root of index n is the power 1/n, with the sign that power has
        // for a negative radicand: (-8)^2, (-8)^(2/3), (-8)^5, (-8)^(5/3),
        // (-8)^(-2/3); no real power (-8)^(5/2) is an invalid operation.
        {"index 0.5", [] { return CalcRoot("-8", "0.5"); }, "R:64"},
        {"index 1.5", [] { return CalcRoot("-8", "1.5"); }, "R:4"},
        {"index 1.5 spelled 15E-1", [] { return CalcRoot("-8", "15E-1"); }, "R:4"},
        {"index 0.2", [] { return CalcRoot("-8", "0.2"); }, "R:-32768"},
        {"index 0.6", [] { return CalcRoot("-8", "0.6"); }, "R:-32"},
        {"index -1.5", [] { return CalcRoot("-8", "-1.5"); }, "R:0.25"},
        {"index 0.4", [] { return CalcRoot("-8", "0.4"); }, "E:Invalid floating point operation"},
        {"cube root", [] { return CalcCubeRoot("-0.001"); }, "R:-0.1"},
        {"cube root of negative zero", [] { return CalcCubeRoot("-0"); }, "R:0"},
    });
}

// Each call throws rather than warns. "00" is not the literal "0", so it passes the zero check and
// the division by zero throws. 10^400 overflows, and "1E400" already overflows when read, as the
// cube root case below shows.
TEST(Calculators, ErrorsPropagateAsNumberErrors) {
    EXPECT_THROW(CalcSquareRoot("abc"), NumberError);
    EXPECT_THROW(CalcRoot("8", "00"), NumberError);
    EXPECT_THROW(CalcRoot("8", "1E20"), NumberError);
    EXPECT_THROW(CalcPower("-8", "0.5"), NumberError);
    EXPECT_THROW(CalcPower("10", "400"), NumberError);
    EXPECT_THROW(CalcCube("1E400"), NumberError);
}

// The result field after a calculator ran: its result, or empty wherever a
// warning or an error ends the calculation, in each of the six calculators.
TEST(Calculators, AWarningOrAnErrorLeavesTheResultFieldEmpty) {
    // One case: the calculator call, the kind and text Calculate should report, and what FieldText
    // should then show.
    struct FieldCase {
        const char* what;
        std::function<CalcOutcome()> calc;
        CalcOutcome::Kind kind;
        std::string text;
        std::string field;
    };
    using K = CalcOutcome::Kind;
    // Squaring 1E200 gives 1E400, past the largest double of about 1.8E308, so the square
    // overflows even though its input reads. The cube root's own prompt text counts as a blank
    // radicand.
    const FieldCase cases[] = {
        {"square root", [] { return CalcSquareRoot("2"); }, K::Result, "1.4142135623731",
         "1.4142135623731"},
        {"square root, blank", [] { return CalcSquareRoot(""); }, K::Warning, "被开方数不能为空！",
         ""},
        {"square root, negative", [] { return CalcSquareRoot("-1"); }, K::Warning,
         "底数不能小于0！", ""},
        {"square root, unreadable", [] { return CalcSquareRoot("abc"); }, K::Error,
         "'abc' is not a valid floating point value", ""},
        {"cube root, overflow", [] { return CalcCubeRoot("1E400"); }, K::Error,
         "Floating point overflow", ""},
        {"cube root, blank", [] { return CalcCubeRoot("请输入被开方数"); }, K::Warning,
         "被开方数不能为空！", ""},
        {"root, index 0", [] { return CalcRoot("8", "0"); }, K::Warning, "根指数不能为0！", ""},
        {"root, index 00", [] { return CalcRoot("8", "00"); }, K::Error,
         "Floating point division by zero", ""},
        {"root, even index of a negative radicand", [] { return CalcRoot("-16", "4"); }, K::Warning,
         "当根指数为偶数时，被开方数不能小于0！", ""},
        {"root, no real root of a negative radicand", [] { return CalcRoot("-8", "0.4"); },
         K::Error, "Invalid floating point operation", ""},
        {"square, overflow", [] { return CalcSquare("1E200"); }, K::Error,
         "Floating point overflow", ""},
        {"square, blank", [] { return CalcSquare(""); }, K::Warning, "底数不能为空！", ""},
        {"cube, overflow", [] { return CalcCube("1E400"); }, K::Error, "Floating point overflow",
         ""},
        {"power", [] { return CalcPower("2", "10"); }, K::Result, "1024", "1024"},
        {"power, overflow", [] { return CalcPower("10", "400"); }, K::Error,
         "Floating point overflow", ""},
        {"power, invalid", [] { return CalcPower("-8", "0.5"); }, K::Error,
         "Invalid floating point operation", ""},
        {"power, 0 and 0", [] { return CalcPower("0", "0"); }, K::Warning,
         "底数和指数不能同时为0！", ""},
    };
    for (const FieldCase& c : cases) {
        // Calculate turns a thrown NumberError into an outcome of kind Error carrying the
        // exception's message, so every case here goes through one call without a try block.
        const CalcOutcome outcome = Calculate(c.calc);
        EXPECT_EQ(outcome.kind, c.kind) << c.what;
        EXPECT_EQ(outcome.text, c.text) << c.what;
        EXPECT_EQ(outcome.FieldText(), c.field) << c.what;
    }
}

}  // namespace
}  // namespace radexo
