#include "core/result_file.h"

#include <algorithm>
#include <cstring>

#include "core/text_file.h"

namespace radexo {

std::string ResultText(const std::vector<std::string>& lines) {
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void SaveResultFile(const std::string& path, const std::vector<std::string>& lines) {
    // Converted line by line into one buffer: the text is never held twice.
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& line : lines) {
        AppendUtf8AsGbk(line, bytes);
        bytes += "\r\n";
    }
    WriteWholeFile(path, bytes);
}

std::vector<std::string> ReadResultFile(const std::string& path) {
    std::string bytes = ReadWholeFile(path);
    size_t end = bytes.find('\0');
    if (end == std::string::npos)
        end = bytes.size();
    // Line ends are split before conversion: CR and LF are never part of a
    // GBK or GB18030 character, and converting line by line keeps each line
    // at its exact size.
    std::vector<std::string> lines;
    std::string line;
    // The next CR and LF are remembered, so each byte is searched once even
    // in a file that uses only one of them.
    auto next = [&](char c, size_t from) {
        const void* p = std::memchr(bytes.data() + from, c, end - from);
        return p ? static_cast<size_t>(static_cast<const char*>(p) - bytes.data()) : end;
    };
    size_t lf = 0, cr = 0;
    bool haveLf = false, haveCr = false;
    size_t start = 0;
    while (start < end) {
        if (!haveLf || lf < start) {
            lf = next('\n', start);
            haveLf = true;
        }
        if (!haveCr || cr < start) {
            cr = next('\r', start);
            haveCr = true;
        }
        size_t stop = std::min(lf, cr);
        line.clear();
        AppendGbkAsUtf8(std::string_view(bytes).substr(start, stop - start), line);
        lines.emplace_back(line);
        start = stop + 1;
        if (stop == cr && stop == lf - 1)
            start = lf + 1;
    }
    return lines;
}

}  // namespace radexo
