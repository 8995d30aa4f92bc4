// The parts the two halves of the GBK codec share: gbk_codec.cpp (iconv, the
// encoder) and gbk_decoder.cpp (the decoder). Only they include this header;
// everyone else goes through gbk_codec.h.
#pragma once

#include <iconv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/byte_text.h"

namespace radexo::gbk_detail {

// Converts one short piece (a character or two) with iconv into `out`, which
// has room for `outRoom` bytes. Returns the bytes written when the whole piece
// converted, or nothing. Code page 936 and GB18030 are stateless; the reset
// after a failure only drops what a piece cut short left pending.
std::optional<size_t> ConvertPiece(iconv_t cd, const char* in, size_t len, char* out,
                                   size_t outRoom);

// An iconv descriptor, closed with its owner.
class Descriptor {
public:
    Descriptor(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " +
                                     to);
        }
    }
    ~Descriptor() { iconv_close(cd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Where the run of ASCII bytes starting at `i` ends: eight bytes at a time
// while no byte of the eight has its high bit set.
inline size_t AsciiRunEnd(const unsigned char* s, size_t i, size_t n) {
    while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, s + i, 8);
        if (word & 0x8080808080808080u)
            break;
        i += 8;
    }
    while (i < n && bytes::IsAscii(s[i]))
        ++i;
    return i;
}

// Writes into a string at a cursor, growing the string when the bytes do not
// fit; what lies beyond the cursor is not yet text.
class CursorOut {
public:
    CursorOut(std::string& s, size_t& used) : s_(s), used_(used) {}
    void Put(const char* p, size_t n) {
        if (s_.size() - used_ < n)
            s_.resize(std::max(used_ + n, s_.size() + s_.size() / 2 + 16));
        std::memcpy(s_.data() + used_, p, n);
        used_ += n;
    }
    // A character's UTF-8 from a table entry with `bytes` and `len`. With
    // room to spare the bytes are copied whole, a fixed size, and those
    // beyond its length are written over next.
    template <class Form>
    void PutForm(const Form& form) {
        if (s_.size() - used_ >= sizeof form.bytes) {
            std::memcpy(s_.data() + used_, form.bytes, sizeof form.bytes);
            used_ += form.len;
        } else {
            Put(form.bytes, form.len);
        }
    }

    // Room for `n` bytes at the cursor, to be written directly and then
    // passed with Advance.
    char* Room(size_t n) {
        if (s_.size() - used_ < n)
            s_.resize(std::max(used_ + n, s_.size() + s_.size() / 2 + 16));
        return s_.data() + used_;
    }
    void Advance(size_t n) { used_ += n; }

private:
    std::string& s_;
    size_t& used_;
};

inline const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace radexo::gbk_detail
