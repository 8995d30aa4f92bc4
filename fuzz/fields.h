// Splits a fuzzer's input into the texts of several fields: the bytes
// between record separators (0x1E), any others, zero bytes and invalid UTF-8
// included. Fields the input does not reach are empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The last field takes the rest of the input, separators included: with count 3,
// "a\x1Eb\x1Ec\x1Ed" gives "a", "b" and "c\x1Ed".
inline std::vector<std::string_view> Fields(const std::uint8_t* data, std::size_t size,
                                            std::size_t count) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> fields;
    while (fields.size() + 1 < count) {
        const std::size_t stop = rest.find('\x1E');
        if (stop == std::string_view::npos)
            break;
        fields.push_back(rest.substr(0, stop));
        rest.remove_prefix(stop + 1);
    }
    fields.push_back(rest);
    // Pads with empty views when the input has fewer separators; a count of 0 drops even the one
    // field pushed.
    fields.resize(count);
    return fields;
}

inline bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Lead bytes 0x80..0xC1 and 0xF5..0xFF get length 0 and are refused: continuation bytes,
        // overlong two-byte leads and leads above U+10FFFF.
        std::size_t len = c < 0x80                 ? 1
                          : c >= 0xC2 && c <= 0xDF ? 2
                          : c >= 0xE0 && c <= 0xEF ? 3
                          : c >= 0xF0 && c <= 0xF4 ? 4
                                                   : 0;
        if (len == 0 || i + len > s.size())
            return false;
        // The index falls back to i only for a one-byte character at the end, whose c1 is never
        // used; longer ones are already known to fit.
        const auto c1 = static_cast<unsigned char>(s[i + 1 < s.size() ? i + 1 : i]);
        // These second-byte bounds refuse overlong three- and four-byte forms, surrogates
        // U+D800..U+DFFF, and code points past U+10FFFF.
        if (len > 1 &&
            ((c1 & 0xC0) != 0x80 || (c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) ||
             (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F)))
            return false;
        for (std::size_t k = 2; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += len;
    }
    return true;
}
