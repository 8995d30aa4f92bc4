// The layout of record files shared by their reading (record_file.cpp) and
// their saving (record_save.cpp): the sections and keys, and the one-line
// form of texts that the marker entry allows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/byte_text.h"
#include "core/number_text.h"

namespace radexo::record_format {

constexpr std::string_view kMain = "main";
constexpr std::array<std::string_view, 3> kCellKeys = {"1", "2", "3"};

// The keys of section "main" in the order they are written.
enum MainKey : size_t {
    kTitle,
    kIntro,
    kRowCount,
    kHeight,
    kWidth,
    kDefaultRowHeight,
    kColWidth0,
    kEscapes = kColWidth0 + 4,
    kMainKeyCount
};
constexpr std::array<std::string_view, kMainKeyCount> kMainKeys = {
    "Title",     "Intro",     "RowCount",  "Height",    "Width",        "DefaultRowHeight",
    "colwidth0", "colwidth1", "colwidth2", "colwidth3", "RadexoEscapes"};
// The marker entry, written last in "main" only when some text needs its
// one-line form. Without it every value reads as the format has it.
constexpr std::string_view kEscapesOn = "1";
constexpr size_t kPlainMainKeyCount = kEscapes;

// Whether a trimmed value is in the one-line form: enclosed in double
// quotation marks, every backslash inside starting one of the escapes
// \\, \r, \n and \0.
inline bool IsEncoded(std::string_view v) {
    if (v.size() < 2 || v.front() != '"' || v.back() != '"')
        return false;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        if (v[i] != '\\')
            continue;
        if (i + 2 >= v.size())
            return false;
        const char e = v[++i];
        if (e != 'r' && e != 'n' && e != '0' && e != '\\')
            return false;
    }
    return true;
}

// Texts with line breaks or zero characters are written in their one-line
// form: a zero byte in a file would end its text when it is read.
inline bool NeedsEncoding(std::string_view text) {
    constexpr std::uint32_t kBreaks = 1u << '\0' | 1u << '\n' | 1u << '\r';
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= '\r' && (kBreaks >> b & 1))
            return true;
    }
    return false;
}

// In a file with the marker, a text that would read as a one-line form is
// written in one as well, so that it comes back as it was.
inline bool NeedsEncodingWithMarker(std::string_view text) {
    return NeedsEncoding(text) || IsEncoded(bytes::Trim(text));
}

// The row number a section name stands for: the decimal text of 1..last, no
// leading zeros (section "01" is not section "1"); 0 for any other name.
inline Whole RowOfSection(std::string_view name, Whole last) {
    if (name.empty() || name.size() > 10 || name[0] < '1' || name[0] > '9')
        return 0;
    std::int64_t r = 0;
    for (char c : name) {
        if (c < '0' || c > '9')
            return 0;
        r = r * 10 + (c - '0');
    }
    return r <= last ? static_cast<Whole>(r) : 0;
}

}  // namespace radexo::record_format
