// The six one-shot calculators of the main window as pure operations from the
// input fields' texts to an outcome: the result field's new text, or a warning
// for the warning box. Number errors (NumberError) propagate to the caller;
// Calculate turns them into an outcome for the error box.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "core/field_text.h"
#include "core/number_text.h"

namespace radexo {

struct CalcOutcome {
    enum class Kind { Result, Warning, Error };
    Kind kind = Kind::Result;
    std::string text;  // the result text, the warning text or the error message

    static CalcOutcome Result(std::string t) { return {Kind::Result, std::move(t)}; }
    static CalcOutcome Warning(std::string t) { return {Kind::Warning, std::move(t)}; }
    static CalcOutcome Error(std::string t) { return {Kind::Error, std::move(t)}; }
    bool IsWarning() const { return kind == Kind::Warning; }
    bool IsError() const { return kind == Kind::Error; }
    // The result field's text once the outcome is applied, before any box
    // shows: the result, or empty after a warning or an error, so that the
    // field never keeps a result of inputs no longer in the fields.
    std::string_view FieldText() const {
        return kind == Kind::Result ? std::string_view(text) : std::string_view();
    }
};

// Runs one calculator, given as a callable giving a CalcOutcome: a number
// error it ends in becomes an Error outcome with the error's message.
template <class Calculator>
CalcOutcome Calculate(Calculator&& calculator) {
    try {
        return std::forward<Calculator>(calculator)();
    } catch (const NumberError& error) {
        return CalcOutcome::Error(error.what());
    }
}

CalcOutcome CalcSquareRoot(std::string_view radicand);
CalcOutcome CalcCubeRoot(std::string_view radicand);
CalcOutcome CalcRoot(std::string_view radicand, std::string_view index);
CalcOutcome CalcSquare(std::string_view base);
CalcOutcome CalcCube(std::string_view base);
CalcOutcome CalcPower(std::string_view base, std::string_view exponent);

}  // namespace radexo
