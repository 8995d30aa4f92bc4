// Fuzzes reading result files: any bytes, read as GBK text and split into
// lines, give valid UTF-8 lines without line ends; and text once read writes
// and reads back unchanged from the second round on (the first round may turn
// bytes that form no character into U+FFFD). The same bytes in a file read through the file
// reader as they do in memory, also where they cross the end of the
// reader's buffer.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/result_file.h"
#include "core/text_file.h"
#include "fuzz/fields.h"
#include "fuzz/scratch_file.h"

namespace {

std::vector<std::string> ReadBack(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line :
         radexo::SplitTextLines(radexo::Utf8ToGbk(radexo::ResultText(lines)))) {
        out.push_back(radexo::GbkToUtf8(line));
    }
    return out;
}

void WriteScratch(const std::string& bytes) {
    FILE* f = std::fopen(ScratchPath().c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        std::abort();
}

// The bytes in a file read through both file readers as the in-memory split
// and decoding gives them.
void CheckFileReaders(const std::string& bytes) {
    WriteScratch(bytes);
    std::vector<std::string> expected;
    for (const std::string& line : radexo::SplitTextLines(bytes))
        expected.push_back(radexo::GbkToUtf8(line));
    if (radexo::ReadResultFile(ScratchPath()) != expected)
        std::abort();
    radexo::ResultLines memo{"kept"};
    radexo::AppendResultFile(ScratchPath(), memo);
    if (memo.size() != expected.size() + 1 || memo[0] != "kept")
        std::abort();
    for (size_t i = 0; i < expected.size(); ++i) {
        if (memo[i + 1] != expected[i])
            std::abort();
    }
}

// The bytes after a long run of ASCII read as they do after one letter, but
// for the letters that start the first line. The padded file is kept from
// one input to the next, so only what follows its run of letters (and the
// letters the last input wrote over) is written again.
void CheckAfterPad(size_t padLength, std::string_view bytes) {
    static const int fd = open(ScratchPath(1).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    static size_t lettersUpTo = 0;  // the file's run of letters ends here
    static const std::string letters(size_t{1} << 17, 'a');
    if (fd < 0 || padLength == 0 || padLength > letters.size())
        std::abort();
    if (lettersUpTo < padLength &&
        pwrite(fd, letters.data(), padLength - lettersUpTo, static_cast<off_t>(lettersUpTo)) !=
            static_cast<ssize_t>(padLength - lettersUpTo))
        std::abort();
    if (pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(padLength)) !=
            static_cast<ssize_t>(bytes.size()) ||
        ftruncate(fd, static_cast<off_t>(padLength + bytes.size())) != 0)
        std::abort();
    lettersUpTo = padLength;
    radexo::ResultLines memo;
    radexo::AppendResultFile(ScratchPath(1), memo);
    std::vector<std::string> expected;
    for (const std::string& line : radexo::SplitTextLines("a" + std::string(bytes)))
        expected.push_back(radexo::GbkToUtf8(line));
    expected[0].insert(0, letters, 0, padLength - 1);
    if (memo.size() != expected.size())
        std::abort();
    for (size_t i = 0; i < expected.size(); ++i) {
        if (memo[i] != expected[i])
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    for (const std::string& line : radexo::SplitTextLines(bytes)) {
        std::string text = radexo::GbkToUtf8(line);
        if (!IsValidUtf8(text) || text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            std::abort();
        lines.push_back(text);
    }
    std::vector<std::string> second = ReadBack(lines);
    if (second.size() != lines.size())
        std::abort();
    // Lines that came back as they were come back so again.
    if (second != lines && ReadBack(second) != second)
        std::abort();

    // The file readers cost many times more than the rest: only some inputs
    // go through them, chosen by a hash of all their bytes (inputs that
    // reach new code are kept and changed a byte at a time, so a choice by
    // one byte would soon take most of them). One in eight is read from a
    // file as it stands.
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    if ((hash >> 29) == 0)
        CheckFileReaders(std::string(bytes));
    // The file reader goes through a buffer of 64 KiB: one input in
    // sixty-four is placed across its end, after plain ASCII that is quick
    // to read, in a large file for a small input.
    constexpr size_t kBuffer = size_t{1} << 16;
    if (size > 0 && size < kBuffer && (hash & 63) == 0)
        CheckAfterPad(kBuffer - (size + 1) / 2, bytes);
    return 0;
}
