#include "core/gbk_codec.h"

#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "core/byte_text.h"
#include "core/gbk_detail.h"

namespace radexo {

namespace gbk_detail {

std::optional<size_t> ConvertPiece(iconv_t cd, const char* in, size_t len, char* out,
                                   size_t outRoom) {
    char* src = const_cast<char*>(in);
    size_t srcLeft = len;
    char* dst = out;
    size_t dstLeft = outRoom;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return std::nullopt;
    }
    return outRoom - dstLeft;
}

}  // namespace gbk_detail

using namespace gbk_detail;

namespace {

// Descriptors for the rare characters the tables below do not hold, one per
// direction and thread, opened on first use.
iconv_t ToGb18030() {
    thread_local Descriptor d("GB18030", "UTF-8");
    return d.get();
}
iconv_t FromGb18030() {
    thread_local Descriptor d("UTF-8", "GB18030");
    return d.get();
}

// Length of the well-formed UTF-8 character at `s` (with `left` bytes to the
// end), or 0 when the bytes there form none (stray continuation, overlong
// form, surrogate, beyond U+10FFFF, cut short).
size_t Utf8CharLength(const unsigned char* s, size_t left) {
    unsigned char c = s[0];
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0;
        if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (left < len)
        return 0;
    if (s[1] < lo || s[1] > hi)
        return 0;
    for (size_t i = 2; i < len; ++i) {
        if (s[i] < 0x80 || s[i] > 0xBF)
            return 0;
    }
    return len;
}

// iconv's answers for every character of the Basic Multilingual Plane,
// asked once: the code-page form of each (0x80 for the euro sign, two-byte
// codes as lead * 256 + trail), 0 where the code page lacks it. Encoding then
// costs a table look-up per character instead of an iconv call per run.
const std::vector<std::uint16_t>& CodePageOfBmp() {
    static const std::vector<std::uint16_t> codes = [] {
        std::vector<std::uint16_t> t(0x10000, 0);
        Descriptor encode("CP936", "UTF-8");
        for (unsigned cp = 0x80; cp <= 0xFFFF; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF)
                continue;
            char u[3];
            size_t len;
            if (cp < 0x800) {
                u[0] = static_cast<char>(0xC0 | (cp >> 6));
                u[1] = static_cast<char>(0x80 | (cp & 0x3F));
                len = 2;
            } else {
                u[0] = static_cast<char>(0xE0 | (cp >> 12));
                u[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                u[2] = static_cast<char>(0x80 | (cp & 0x3F));
                len = 3;
            }
            unsigned char out[8];
            std::optional<size_t> n =
                ConvertPiece(encode.get(), u, len, reinterpret_cast<char*>(out), sizeof out);
            if (n == 1 && out[0] >= 0x80)
                t[cp] = out[0];
            else if (n == 2)
                t[cp] = static_cast<std::uint16_t>((out[0] << 8) | out[1]);
        }
        return t;
    }();
    return codes;
}

// UTF-8 -> code page 936 with GB18030 four-byte forms, written to `out`.
template <class Out>
void EncodeUtf8(const unsigned char* s, size_t n, Out& out) {
    const std::vector<std::uint16_t>* codes = nullptr;
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (bytes::IsAscii(c)) {
            size_t j = AsciiRunEnd(s, i + 1, n);
            out.Put(reinterpret_cast<const char*>(s + i), j - i);
            i = j;
            continue;
        }
        // Most Chinese text: a three-byte character outside the ranges where
        // the second byte is restricted.
        if (c >= 0xE1 && c <= 0xEF && c != 0xED && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 &&
            (s[i + 2] & 0xC0) == 0x80) {
            if (!codes)
                codes = &CodePageOfBmp();
            const std::uint16_t code =
                (*codes)[((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu)];
            if (code > 0xFF) {
                const char two[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
                out.Put(two, 2);
                i += 3;
                continue;
            }
        }
        const size_t len = Utf8CharLength(s + i, n - i);
        if (len == 0) {
            out.Put("?", 1);
            ++i;
            continue;
        }
        if (len <= 3) {
            const unsigned cp =
                len == 2 ? ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu)
                         : ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            if (!codes)
                codes = &CodePageOfBmp();
            const std::uint16_t code = (*codes)[cp];
            if (code > 0xFF) {
                const char two[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
                out.Put(two, 2);
                i += len;
                continue;
            }
            if (code != 0) {
                const char one = static_cast<char>(code);
                out.Put(&one, 1);
                i += len;
                continue;
            }
        }
        // The code page lacks the character. GB18030 holds every character;
        // its form is written only when it reads back as the same character:
        // glibc encodes a few characters to two-byte codes that its own
        // decoder then rejects.
        const char* u = reinterpret_cast<const char*>(s + i);
        char form[16];
        char back[16];
        std::optional<size_t> formLen = ConvertPiece(ToGb18030(), u, len, form, sizeof form);
        std::optional<size_t> backLen;
        if (formLen && *formLen > 0)
            backLen = ConvertPiece(FromGb18030(), form, *formLen, back, sizeof back);
        if (backLen == len && std::memcmp(back, u, len) == 0)
            out.Put(form, *formLen);
        else
            out.Put("?", 1);
        i += len;
    }
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
    std::string out;
    AppendUtf8AsGbk(utf8, out);
    return out;
}

void AppendUtf8AsGbk(std::string_view utf8, std::string& out) {
    // Code page text is never longer than its UTF-8 but for the rare
    // characters written in a four-byte form; the writer grows for those.
    GbkWriter writer(out, utf8.size());
    writer.Append(utf8);
}

GbkWriter::GbkWriter(std::string& out, size_t expect) : out_(out), used_(out.size()) {
    out_.resize(used_ + expect);
}

GbkWriter::~GbkWriter() {
    out_.resize(used_);
}

void GbkWriter::clear() {
    used_ = 0;
}

void GbkWriter::Append(std::string_view utf8) {
    CursorOut cursor(out_, used_);
    EncodeUtf8(Bytes(utf8), utf8.size(), cursor);
}

}  // namespace radexo
