// The texts of the input fields as the operations receive them: the grey
// prompts the fields show while empty, and the rule that a field holding its
// prompt counts as blank. Shared by the calculators and root approximation.
#pragma once

#include <string_view>

namespace radexo {

inline constexpr const char* kRadicandPrompt = "请输入被开方数";
inline constexpr const char* kRootIndexPrompt = "请输入根指数";
inline constexpr const char* kBasePrompt = "请输入底数";
inline constexpr const char* kExponentPrompt = "请输入指数";

// A field that is empty or shows its prompt (exact, case-sensitive) is blank.
inline bool IsBlank(std::string_view text, std::string_view prompt) {
    return text.empty() || text == prompt;
}

}  // namespace radexo
