// Fuzzes reading result files: any bytes, read as GBK text and split into
// lines, give valid UTF-8 lines without line ends; and text once read writes
// and reads back unchanged from the second round on (the first round may turn
// bytes that form no character into U+FFFD).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/result_file.h"
#include "core/text_file.h"

namespace {

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80                 ? 1
                     : c >= 0xC2 && c <= 0xDF ? 2
                     : c >= 0xE0 && c <= 0xEF ? 3
                     : c >= 0xF0 && c <= 0xF4 ? 4
                                              : 0;
        if (len == 0 || i + len > s.size())
            return false;
        for (size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += len;
    }
    return true;
}

std::vector<std::string> ReadBack(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line :
         radexo::SplitTextLines(radexo::Utf8ToGbk(radexo::ResultText(lines)))) {
        out.push_back(radexo::GbkToUtf8(line));
    }
    return out;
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
    if (ReadBack(second) != second)
        std::abort();
    return 0;
}
