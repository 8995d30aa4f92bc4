// The lines of a key-value file, as the store reads them and the merge of
// writes goes through them (key_value_store.cpp, key_value_merge.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "core/byte_text.h"

namespace radexo::key_value {

// The lines of a text: CR LF, a lone CR and a lone LF each end a line; a line
// end at the very end makes no extra empty line. Each line comes with the
// place of its first "=", found in the same pass over its bytes.
class LineCursor {
    static constexpr unsigned char kLineEnd = 1, kEquals = 2;
    static constexpr std::array<unsigned char, 256> kStops = [] {
        std::array<unsigned char, 256> t{};
        t['\r'] = t['\n'] = kLineEnd;
        t['='] = kEquals;
        return t;
    }();

public:
    static constexpr std::size_t npos = std::string_view::npos;
    explicit LineCursor(std::string_view text, std::size_t pos = 0) : text_(text), pos_(pos) {}
    std::size_t position() const { return pos_; }
    bool next(std::string_view& line) {
        std::size_t eq;
        return next(line, eq);
    }
    bool next(std::string_view& line, std::size_t& eq) {
        const std::size_t n = text_.size();
        if (pos_ >= n)
            return false;
        const auto* b = reinterpret_cast<const unsigned char*>(text_.data());
        std::size_t end = pos_;
        eq = npos;
        // The key ends at the first "=": search for it and the line end together,
        // then for the line end alone.
        for (; end < n; ++end) {
            unsigned char c = b[end];
            if (kStops[c]) {
                if (c != '=')
                    break;
                eq = end - pos_;
                end = bytes::FindLineEnd(b, end + 1, n);
                break;
            }
        }
        line = text_.substr(pos_, end - pos_);
        pos_ = bytes::SkipLineEnd(text_, end);
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_;
};

// A zero byte ends the text, as in every text file of the program.
inline std::string_view UpToZero(std::string_view bytes) {
    return bytes.substr(0, std::min(bytes.size(), bytes.find('\0')));
}

}  // namespace radexo::key_value
