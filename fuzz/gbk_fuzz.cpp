// Fuzzes the GBK conversions on their own. Any bytes decode to valid UTF-8 of
// at most three bytes each, line by line as whole; any bytes taken as UTF-8
// (invalid sequences included) encode, and what they encode to decodes again;
// valid text of the Basic Multilingual Plane outside the private-use area
// comes back exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text_file.h"
#include "fuzz/fields.h"

namespace {

bool EveryCharacterHasAForm(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xF0)
            return false;  // beyond the Basic Multilingual Plane: not checked here
        if (c == 0xEE || (c == 0xEF && static_cast<unsigned char>(utf8[i + 1]) < 0xA4))
            return false;  // U+E000..U+F8FF
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string utf8 = radexo::GbkToUtf8(bytes);
    if (!IsValidUtf8(utf8) || utf8.size() > 3 * size)
        std::abort();
    std::string byPieces;
    for (const std::string& line : radexo::SplitTextLines(bytes))
        byPieces += radexo::GbkToUtf8(line) + "\n";
    std::string wholeSplit;
    for (const std::string& line : radexo::SplitTextLines(utf8))
        wholeSplit += line + "\n";
    if (byPieces != wholeSplit)
        std::abort();

    const std::string gbk = radexo::Utf8ToGbk(bytes);
    const std::string back = radexo::GbkToUtf8(gbk);
    if (!IsValidUtf8(back))
        std::abort();
    if (IsValidUtf8(bytes) && EveryCharacterHasAForm(bytes) && back != bytes)
        std::abort();
    // Appending converts as a fresh conversion does, after what was there.
    std::string appended = "kept";
    radexo::AppendGbkAsUtf8(bytes, appended);
    radexo::AppendUtf8AsGbk(bytes, appended);
    if (appended != "kept" + utf8 + gbk)
        std::abort();
    return 0;
}
