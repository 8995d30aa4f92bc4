// The text layer of a PDF: each font's ToUnicode map, which tells a reader
// (search, copy, pdftotext) which characters the font's codes stand for.
//
// A writer that builds this map by reading the font's character map
// backwards gives each glyph the first character that leads to it; where a
// font draws several characters with one glyph (八 and the radical ⼋, ～ and
// 〜), the text read back is not the text drawn. Here a PDF's maps are read,
// corrected by the caller (who knows what was drawn) and written back, the
// file's cross-reference table made anew to match.
//
// Only a PDF with one classic cross-reference table (no object streams, no
// later updates) is rewritten; the maps are written uncompressed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace radexo {

// A font's codes (two bytes each) and the characters each stands for.
using ToUnicodeMap = std::map<std::uint32_t, std::u32string>;

// Reads the bfchar and bfrange entries of a ToUnicode CMap; nullopt when the
// text is not one.
std::optional<ToUnicodeMap> ParseToUnicode(std::string_view cmap);
// A ToUnicode CMap of two-byte codes holding exactly `map`.
std::string WriteToUnicode(const ToUnicodeMap& map);

// A compressed stream's data, decoded; nullopt when it cannot be.
using StreamInflater = std::function<std::optional<std::string>(std::string_view)>;
// Corrects the map of the font named `baseFont` (its PDF name, without the
// slash) in place.
using ToUnicodeFixer = std::function<void(std::string_view baseFont, ToUnicodeMap& map)>;

// The PDF with every font's ToUnicode map passed through `fix`; nullopt when
// the file is not laid out as described above or a map cannot be read.
std::optional<std::string> RewriteToUnicodeMaps(std::string_view pdf, const StreamInflater& inflate,
                                                const ToUnicodeFixer& fix);

}  // namespace radexo
