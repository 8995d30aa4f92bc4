// Reading text files: splitting text into lines, and reading a file whole or
// line by line. The lines of a file are decoded from GBK with gbk_codec as
// they are read, and a file that cannot be read throws a FileError of
// file_errors. Result files and record files read through here; their saves
// go through safe_file_writer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_errors.h"

namespace radexo {

// Receives the lines of a text file from ReadTextFileLines, in order, each
// line's UTF-8 in one or more pieces followed by its end.
class TextLineSink {
public:
    virtual ~TextLineSink() = default;
    // Called once before the first piece with the file's size in bytes, for
    // reserving memory: the lines hold at most three bytes of UTF-8 for each
    // byte of the file, and there are no more lines than bytes. A file that
    // changes while it is read may then give more.
    virtual void Expect(std::uint64_t fileBytes) = 0;
    virtual void Append(std::string_view piece) = 0;
    virtual void EndLine() = 0;
};

// The most a reader takes from a file.
struct TextLimits {
    std::uint64_t bytes = UINT64_MAX;
    std::uint64_t lines = UINT64_MAX;
};

// Reads a file as GBK text split into lines, with the rules of
// SplitTextLines and GbkToUtf8, through a small buffer in one pass: no copy
// of the whole file is held, so the lines the sink keeps are the only memory
// of the size of the text. Throws FileError "Cannot open file "<path>".
// <system reason>" before any piece reaches the sink when the file cannot be
// opened; a read that fails later throws the same after some pieces. A file
// beyond `limits` is refused before the sink hears of it, with FileError
// "The file "<path>" is too large (<n> bytes; at most <limit>)" or "The file
// "<path>" has more than <limit> lines" (its lines are counted first only
// when it has more bytes than the limit of lines). The buffers are kept for
// the thread's next read, so a sink may not start another read itself.
void ReadTextFileLines(const std::string& path, TextLineSink& sink, const TextLimits& limits = {});

// Splits text into lines: CR LF, a lone CR and a lone LF each end a line; a
// line end at the very end makes no extra empty line; a zero byte ends the text.
std::vector<std::string> SplitTextLines(std::string_view text);

// The whole content of a file as bytes.
// Throws FileError "Cannot open file "<path>". <system reason>".
std::string ReadWholeFile(const std::string& path);

// The same bytes in memory that is not cleared before the file fills it, so
// that a large file costs one pass over its bytes rather than two (a string
// of its size is zeroed first). For a reader that only looks at them.
class FileBytes {
public:
    FileBytes() = default;
    std::string_view view() const { return {data_.get(), size_}; }
    size_t size() const { return size_; }

private:
    friend FileBytes ReadWholeFileBytes(const std::string& path);
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
};
FileBytes ReadWholeFileBytes(const std::string& path);

}  // namespace radexo
