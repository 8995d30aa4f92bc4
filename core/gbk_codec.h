// Conversion between the program's UTF-8 and the files' GBK: code page 936,
// with the GB18030 four-byte forms for the characters it lacks. Both
// directions work from tables of iconv's answers, asked once per process
// (gbk_codec.cpp encodes, gbk_decoder.cpp decodes). line_reading decodes
// the pieces of the files it reads with DecodeGbkPiece; result and record
// files encode what they save with GbkWriter. Nothing here touches a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace radexo {

// UTF-8 -> code page 936. Characters the code page lacks are written in their
// GB18030 four-byte form; never fails (invalid UTF-8 becomes '?').
std::string Utf8ToGbk(std::string_view utf8);

// Code page 936 (with GB18030 four-byte forms) -> UTF-8. Bytes that form no
// character read as U+FFFD; never fails.
std::string GbkToUtf8(std::string_view gbk);

// The same conversions appending to `out`, for callers that convert many
// pieces into one buffer.
void AppendUtf8AsGbk(std::string_view utf8, std::string& out);
void AppendGbkAsUtf8(std::string_view gbk, std::string& out);

// Decodes a piece of a longer text as GbkToUtf8 does, writing the UTF-8 into
// `out` from `used` on and moving `used` past it; `out` grows when the UTF-8
// does not fit, and its bytes past `used` are not text. Returns how many
// bytes of `gbk` were decoded: all of them when `final`; otherwise it may stop
// up to three bytes short of the end, where a character may go on in bytes
// not yet given, which then come again at the start of the next piece. Line
// ends and zero bytes are never part of a character, so text cut at them
// decodes as when whole.
size_t DecodeGbkPiece(std::string_view gbk, bool final, std::string& out, size_t& used);

// Converts many pieces of UTF-8 into one buffer as AppendUtf8AsGbk does, with
// the buffer prepared once: `expect` bytes are made room for at the start,
// and when the writer goes `out` holds exactly what was written.
class GbkWriter {
public:
    GbkWriter(std::string& out, size_t expect);
    ~GbkWriter();
    GbkWriter(const GbkWriter&) = delete;
    GbkWriter& operator=(const GbkWriter&) = delete;
    void Append(std::string_view utf8);
    // What `out` holds so far.
    size_t size() const { return used_; }
    std::string_view view() const { return std::string_view(out_.data(), used_); }
    // Empties `out`, keeping its memory for what comes next.
    void clear();

private:
    std::string& out_;
    size_t used_;
};

}  // namespace radexo
