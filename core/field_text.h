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

// Chinese input methods type full-width digits (U+FF10..U+FF19), the
// full-width hyphen-minus and full stop, and in Chinese punctuation mode the
// ideographic full stop 。: they stand for "0".."9", "-" and ".". Every other
// character is itself.
inline constexpr char32_t AsciiForm(char32_t typed) {
    if (typed >= 0xFF10 && typed <= 0xFF19)
        return U'0' + (typed - 0xFF10);
    if (typed == 0xFF0D)
        return U'-';
    if (typed == 0xFF0E || typed == 0x3002)
        return U'.';
    return typed;
}

// The key filters of the input fields: true when the typed character (a
// UTF-16 unit or code point; 8 is backspace, 13 return) passes into a field
// whose whole current text, selection included, is `text` (UTF-8).
// Numbers with a decimal point: digits, one '-', one '.', backspace, return.
inline bool DecimalKeyAccepts(char32_t typed, std::string_view text) {
    if (typed == U'-' || typed == U'.')
        return text.find(static_cast<char>(typed)) == std::string_view::npos;
    return typed == 13 || typed == 8 || (typed >= U'0' && typed <= U'9');
}
// Whole numbers without a sign: digits and backspace.
inline bool DigitKeyAccepts(char32_t typed) {
    return typed == 8 || (typed >= U'0' && typed <= U'9');
}
// A field no typing reaches.
inline bool NoKeyAccepts(char32_t) {
    return false;
}

}  // namespace radexo
