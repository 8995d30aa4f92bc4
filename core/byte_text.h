// Small helpers on bytes of text, shared by the file formats: ASCII tests,
// blanks and trimming, and finding line ends. Everything here works on the
// bytes as they are (GBK or UTF-8 alike) and allocates nothing.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace radexo::bytes {

inline bool IsAscii(unsigned char c) {
    return c < 0x80;
}

// Whether every byte is below 0x80, so the text reads the same in GBK and UTF-8.
inline bool IsAscii(std::string_view s) {
    unsigned char any = 0;
    for (char c : s)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// A blank is a space or a tab.
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// `s` without its leading and trailing blanks.
inline std::string_view Trim(std::string_view s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end && IsBlank(s[begin]))
        ++begin;
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

// The first CR or LF in b[i, n), or n. Long values make up most of a file, so
// they are searched eight bytes at a time.
inline std::size_t FindLineEnd(const unsigned char* b, std::size_t i, std::size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, b + i, 8);
            const std::uint64_t cr = word ^ (kOnes * '\r'), lf = word ^ (kOnes * '\n');
            // The lowest byte that is zero in cr or lf sets its high bit here
            // (bytes above it may be set falsely by the borrow, never below).
            const std::uint64_t found = (((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf)) & kHighs;
            if (found)
                return i + static_cast<std::size_t>(std::countr_zero(found) >> 3);
        }
    }
    while (i < n && b[i] != '\r' && b[i] != '\n')
        ++i;
    return i;
}

inline std::size_t FindLineEnd(std::string_view text, std::size_t i) {
    return FindLineEnd(reinterpret_cast<const unsigned char*>(text.data()), i, text.size());
}

// The start of the next line after a line that ends at i (CR LF, CR or LF).
inline std::size_t SkipLineEnd(std::string_view text, std::size_t i) {
    if (i < text.size() && text[i] == '\r')
        ++i;
    if (i < text.size() && text[i] == '\n')
        ++i;
    return i;
}

}  // namespace radexo::bytes
