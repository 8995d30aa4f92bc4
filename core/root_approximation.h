// Root approximation: the step-by-step root finder behind the approximation
// window. ApproximateRoot reads the window's three texts and gives either a
// warning (shown in a box, the memo left alone) or the lines of one block, which
// the window appends to its result memo. A number error that arises after some
// lines were produced does not lose them: the outcome carries the lines and then
// the error, and the window appends the lines before it shows the error box.
// Number conversions and powers are those of core/number_text.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace radexo {

struct RootOutcome {
    // Set when an input check or the rationality test refuses the run; then
    // `lines` is empty and `error` unset.
    std::optional<std::string> warning;
    // The lines to append, in order. A line has no line end, except the second
    // line of a block, which ends with a line feed that belongs to its text.
    std::vector<std::string> lines;
    // A number error (the NumberError message) that ended the run after
    // `lines` were produced; `lines` may be empty.
    std::optional<std::string> error;
};

// The lines that open a block and its two halves (an even index), as the
// memo holds them; the picture of a run (approximation_picture.h) finds them
// by these.
constexpr std::string_view kBlockStartLine = "**************************************************";
constexpr std::string_view kPositiveHalfHeading = "如果x为正数：";
constexpr std::string_view kNegativeHalfHeading = "如果x为负数：";

// Runs one approximation on the texts of the radicand, index and bound fields
// (prompts included, exactly as the fields show them). Never throws a
// NumberError: errors are reported through RootOutcome::error.
RootOutcome ApproximateRoot(std::string_view radicand, std::string_view index,
                            std::string_view bound);

}  // namespace radexo
