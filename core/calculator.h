// The six one-shot calculators of the main window as pure operations from the
// input fields' texts to an outcome: the result field's new text, or a warning
// for the warning box. Number errors (NumberError) propagate to the caller,
// whose error box reports them.
#pragma once

#include <string>
#include <string_view>

#include "core/field_text.h"

namespace radexo {

struct CalcOutcome {
    enum class Kind { Result, Warning };
    Kind kind = Kind::Result;
    std::string text;  // the result text, or the warning text

    static CalcOutcome Result(std::string t) { return {Kind::Result, std::move(t)}; }
    static CalcOutcome Warning(std::string t) { return {Kind::Warning, std::move(t)}; }
    bool IsWarning() const { return kind == Kind::Warning; }
};

CalcOutcome CalcSquareRoot(std::string_view radicand);
CalcOutcome CalcCubeRoot(std::string_view radicand);
CalcOutcome CalcRoot(std::string_view radicand, std::string_view index);
CalcOutcome CalcSquare(std::string_view base);
CalcOutcome CalcCube(std::string_view base);
CalcOutcome CalcPower(std::string_view base, std::string_view exponent);

}  // namespace radexo
