/*
 * Rewrites the ToUnicode maps of a PDF's fonts and rebuilds the file around them. The file must
 * have a single classic xref table. ReadXref reads that table and cuts the file into the text of
 * each object. Each font that names a map has its stream found, its length resolved, its data
 * inflated through the caller's StreamInflater if needed, and parsed into a ToUnicodeMap. The
 * caller's fixer may then edit the map, and it is written back as a plain bfchar CMap in a new
 * object. The objects are then laid out again in file order with a fresh xref table and the old
 * trailer. Any structure the code does not expect makes the whole rewrite give nullopt rather than
 * a partial file.
 */
#include "core/pdf_text_map.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

namespace radexo {

namespace {

// PDF white space, NUL included.
bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

std::size_t SkipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    return at;
}

// A whole number at `at` (after blanks); moves `at` past it.
std::optional<std::int64_t> ReadNumber(std::string_view text, std::size_t& at) {
    // Blanks are skipped before the read, so `at` has moved past them even when the read fails.
    // from_chars takes no leading '+', and a negative value counts as a failure.
    at = SkipSpace(text, at);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc() || value < 0)
        return std::nullopt;
    at = static_cast<std::size_t>(end - text.data());
    return value;
}

// White space inside the hex string is ignored. An odd final digit is padded with zero, so "ABC"
// gives the bytes 0xAB and 0xC0.
std::optional<std::string> ReadHexBytes(std::string_view hex) {
    std::string bytes;
    int high = -1;
    for (const char c : hex) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (IsSpace(c))
            continue;
        else
            return std::nullopt;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0)
        bytes.push_back(static_cast<char>(high * 16));
    return bytes;
}

// One to four bytes read big-endian, so <0041> gives 0x41. <41> also gives 0x41, so codes written
// at different widths fall on the same key.
std::optional<std::uint32_t> ToCode(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > 4)
        return std::nullopt;
    std::uint32_t code = 0;
    for (const char b : bytes)
        code = code << 8 | static_cast<unsigned char>(b);
    return code;
}

// UTF-16BE, as a CMap's destinations are written.
std::optional<std::u32string> FromUtf16(const std::string& bytes) {
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    std::u32string text;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const char32_t unit =
            static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1]);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = static_cast<unsigned char>(bytes[i + 2]) << 8 |
                                 static_cast<unsigned char>(bytes[i + 3]);
            if (low >= 0xDC00 && low < 0xE000) {
                text.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        text.push_back(unit);
    }
    return text;
}

// Writes the low `digits` nibbles of `value` in upper-case hex, most significant first, with
// leading zeros.
void AppendHex(std::string& out, std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.push_back(kDigits[(value >> shift) & 0xF]);
}

// The reverse of FromUtf16. A character above the 16-bit range becomes a surrogate pair. A value
// beyond 0x10FFFF is written as FFFD.
void AppendUtf16(std::string& out, const std::u32string& text) {
    for (const char32_t c : text) {
        if (c >= 0x10000 && c <= 0x10FFFF) {
            AppendHex(out, 0xD800 + ((c - 0x10000) >> 10), 4);
            AppendHex(out, 0xDC00 + ((c - 0x10000) & 0x3FF), 4);
        } else {
            AppendHex(out, c > 0xFFFF ? 0xFFFD : c, 4);
        }
    }
}

// The <…> and […] tokens of a CMap section, in order.
struct CMapToken {
    std::string hex;
    bool arrayStart = false;
    bool arrayEnd = false;
};

// Any character other than white space, a hex string or a bracket makes the whole section
// unreadable. Each CMapToken holds the bytes of one hex string, or marks an array's start or end.
std::optional<std::vector<CMapToken>> Tokens(std::string_view body) {
    std::vector<CMapToken> tokens;
    for (std::size_t at = 0; at < body.size(); ++at) {
        const char c = body[at];
        if (c == '<') {
            const std::size_t end = body.find('>', at);
            if (end == std::string_view::npos)
                return std::nullopt;
            const std::optional<std::string> bytes =
                ReadHexBytes(body.substr(at + 1, end - at - 1));
            if (!bytes)
                return std::nullopt;
            tokens.push_back({*bytes});
            at = end;
        } else if (c == '[') {
            tokens.push_back({{}, true, false});
        } else if (c == ']') {
            tokens.push_back({{}, false, true});
        } else if (!IsSpace(c)) {
            return std::nullopt;
        }
    }
    return tokens;
}

// The tokens alternate source code and destination text. A code listed twice keeps its last
// destination.
bool ReadBfChar(std::string_view body, ToUnicodeMap& map) {
    const std::optional<std::vector<CMapToken>> tokens = Tokens(body);
    if (!tokens || tokens->size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < tokens->size(); i += 2) {
        const std::optional<std::uint32_t> code = ToCode((*tokens)[i].hex);
        const std::optional<std::u32string> text = FromUtf16((*tokens)[i + 1].hex);
        if (!code || !text)
            return false;
        map[*code] = *text;
    }
    return true;
}

// Each entry is low code, high code and destination, which is either one hex string or an array
// with one string per code. A range may span at most 65536 codes.
bool ReadBfRange(std::string_view body, ToUnicodeMap& map) {
    const std::optional<std::vector<CMapToken>> tokens = Tokens(body);
    if (!tokens)
        return false;
    const std::vector<CMapToken>& t = *tokens;
    for (std::size_t i = 0; i < t.size();) {
        if (i + 2 >= t.size())
            return false;
        const std::optional<std::uint32_t> lo = ToCode(t[i].hex);
        const std::optional<std::uint32_t> hi = ToCode(t[i + 1].hex);
        if (!lo || !hi || *hi < *lo || *hi - *lo > 0xFFFF)
            return false;
        // In the array form the array must hold exactly hi - lo + 1 strings; too few or too many
        // fails.
        if (t[i + 2].arrayStart) {
            std::size_t k = i + 3;
            for (std::uint32_t code = *lo; code <= *hi; ++code, ++k) {
                if (k >= t.size() || t[k].arrayEnd)
                    return false;
                const std::optional<std::u32string> text = FromUtf16(t[k].hex);
                if (!text)
                    return false;
                map[code] = *text;
            }
            if (k >= t.size() || !t[k].arrayEnd)
                return false;
            i = k + 1;
        } else {
            std::optional<std::u32string> text = FromUtf16(t[i + 2].hex);
            if (!text || text->empty())
                return false;
            // A single destination counts up in its last character: <0041> <0043> <0061> maps 0x41
            // to "a", 0x42 to "b" and 0x43 to "c".
            for (std::uint32_t code = *lo; code <= *hi; ++code) {
                map[code] = *text;
                ++text->back();
            }
            i += 3;
        }
    }
    return true;
}

// One indirect object of the file: its number and where it stands.
struct PdfObject {
    std::int64_t number = 0;
    std::int64_t generation = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct Xref {
    std::vector<PdfObject> objects;  // in file order
    std::size_t tableStart = 0;
    std::string trailer;  // the trailer's dictionary
};

// Only the last "startxref" is used, and it must point at the keyword "xref" before itself.
// Subsections are read until "trailer". Only in-use entries are kept.
std::optional<Xref> ReadXref(std::string_view pdf) {
    const std::size_t mark = pdf.rfind("startxref");
    if (mark == std::string_view::npos)
        return std::nullopt;
    std::size_t at = mark + 9;
    const std::optional<std::int64_t> start = ReadNumber(pdf, at);
    if (!start || static_cast<std::size_t>(*start) >= mark)
        return std::nullopt;
    Xref xref;
    xref.tableStart = static_cast<std::size_t>(*start);
    at = xref.tableStart;
    if (pdf.substr(at, 4) != "xref")
        return std::nullopt;
    at += 4;
    for (;;) {
        at = SkipSpace(pdf, at);
        if (pdf.substr(at, 7) == "trailer")
            break;
        const std::optional<std::int64_t> first = ReadNumber(pdf, at);
        const std::optional<std::int64_t> count = ReadNumber(pdf, at);
        // The count is bounded by the file size so a huge count cannot drive the loop far past the
        // data.
        if (!first || !count || *count > static_cast<std::int64_t>(pdf.size()))
            return std::nullopt;
        for (std::int64_t i = 0; i < *count; ++i) {
            const std::optional<std::int64_t> offset = ReadNumber(pdf, at);
            const std::optional<std::int64_t> generation = ReadNumber(pdf, at);
            at = SkipSpace(pdf, at);
            if (!offset || !generation || at >= pdf.size())
                return std::nullopt;
            // Each entry ends in 'n' for in use or 'f' for free; free entries are skipped.
            if (pdf[at++] == 'n')
                xref.objects.push_back(
                    {*first + i, *generation, static_cast<std::size_t>(*offset), 0});
        }
    }
    const std::size_t trailerEnd = mark;
    // The trailer is kept as raw text, from after the keyword up to "startxref".
    xref.trailer = std::string(pdf.substr(at + 7, trailerEnd - at - 7));
    // Later updates would need their own tables kept.
    if (xref.trailer.find("/Prev") != std::string::npos ||
        xref.trailer.find("/XRefStm") != std::string::npos || xref.objects.empty())
        return std::nullopt;
    // Sorted by offset, each object's text runs to the next object's start, and the last one's to
    // the xref table. An offset shared by two entries therefore fails the begin < end check.
    std::sort(xref.objects.begin(), xref.objects.end(),
              [](const PdfObject& a, const PdfObject& b) { return a.begin < b.begin; });
    for (std::size_t i = 0; i < xref.objects.size(); ++i) {
        PdfObject& object = xref.objects[i];
        object.end = i + 1 < xref.objects.size() ? xref.objects[i + 1].begin : xref.tableStart;
        if (object.begin >= object.end || object.end > pdf.size())
            return std::nullopt;
        std::size_t head = object.begin;
        const std::optional<std::int64_t> number = ReadNumber(pdf, head);
        const std::optional<std::int64_t> generation = ReadNumber(pdf, head);
        // Each slice must open with "N G obj" matching its table entry, so a wrong offset is
        // caught here rather than while copying.
        if (number != object.number || generation != object.generation ||
            pdf.substr(SkipSpace(pdf, head), 3) != "obj")
            return std::nullopt;
    }
    return xref;
}

// The value after `/Name` in an object's text: a number, or the number of
// the object a reference "N 0 R" points to (with `reference` set).
std::optional<std::int64_t> ValueOf(std::string_view object, std::string_view key,
                                    bool& reference) {
    // Takes the first place the key's text occurs. "/ToUnicode 12 0 R" gives 12 with `reference`
    // true, and "/Length 300" gives 300 with it false.
    const std::size_t found = object.find(key);
    if (found == std::string_view::npos)
        return std::nullopt;
    std::size_t at = found + key.size();
    const std::optional<std::int64_t> value = ReadNumber(object, at);
    if (!value)
        return std::nullopt;
    std::size_t after = at;
    const std::optional<std::int64_t> generation = ReadNumber(object, after);
    after = SkipSpace(object, after);
    reference = generation && after < object.size() && object[after] == 'R';
    return value;
}

// The name after the key without its slash: "/BaseFont /Helvetica" gives "Helvetica". It is empty
// when the key is absent or not followed by a name.
std::string NameAfter(std::string_view object, std::string_view key) {
    const std::size_t found = object.find(key);
    if (found == std::string_view::npos)
        return {};
    std::size_t at = SkipSpace(object, found + key.size());
    if (at >= object.size() || object[at] != '/')
        return {};
    const std::size_t begin = ++at;
    while (at < object.size() && !IsSpace(object[at]) &&
           std::string_view("/<>[]()").find(object[at]) == std::string_view::npos)
        ++at;
    return std::string(object.substr(begin, at - begin));
}

}  // namespace

// bfchar and bfrange sections are taken in the order they appear, all into one map. A section
// without its closing keyword fails. A text with no sections is accepted, as an empty map, only if
// it contains "begincmap".
std::optional<ToUnicodeMap> ParseToUnicode(std::string_view cmap) {
    ToUnicodeMap map;
    bool any = false;
    for (std::size_t at = 0;;) {
        const std::size_t chars = cmap.find("beginbfchar", at);
        const std::size_t ranges = cmap.find("beginbfrange", at);
        const std::size_t begin = std::min(chars, ranges);
        if (begin == std::string_view::npos)
            break;
        const bool isChar = begin == chars;
        const std::string_view open = isChar ? "beginbfchar" : "beginbfrange";
        const std::string_view close = isChar ? "endbfchar" : "endbfrange";
        const std::size_t end = cmap.find(close, begin);
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view body = cmap.substr(begin + open.size(), end - begin - open.size());
        if (!(isChar ? ReadBfChar(body, map) : ReadBfRange(body, map)))
            return std::nullopt;
        any = true;
        at = end + close.size();
    }
    if (!any && cmap.find("begincmap") == std::string_view::npos)
        return std::nullopt;
    return map;
}

// Every code is written as four hex digits with the full 0000 to FFFF code space, and ranges come
// out as single bfchar entries.
std::string WriteToUnicode(const ToUnicodeMap& map) {
    std::string out =
        "/CIDInit /ProcSet findresource begin\n"
        "12 dict begin\n"
        "begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n"
        "/CMapType 2 def\n"
        "1 begincodespacerange\n"
        "<0000> <FFFF>\n"
        "endcodespacerange\n";
    // At most 100 entries a section.
    auto entry = map.begin();
    // Entries go out in the map's key order, in sections of at most 100. For 250 entries the
    // sections hold 100, 100 and 50.
    while (entry != map.end()) {
        const std::size_t count =
            std::min<std::size_t>(100, static_cast<std::size_t>(std::distance(entry, map.end())));
        out += std::to_string(count) + " beginbfchar\n";
        for (std::size_t i = 0; i < count; ++i, ++entry) {
            out += '<';
            AppendHex(out, entry->first, 4);
            out += "> <";
            AppendUtf16(out, entry->second);
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out +=
        "endcmap\n"
        "CMapName currentdict /CMap defineresource pop\n"
        "end\n"
        "end\n";
    return out;
}

std::optional<std::string> RewriteToUnicodeMaps(std::string_view pdf, const StreamInflater& inflate,
                                                const ToUnicodeFixer& fix) {
    const std::optional<Xref> xref = ReadXref(pdf);
    if (!xref)
        return std::nullopt;
    // Object numbers map to their place in the offset-sorted list.
    std::map<std::int64_t, std::size_t> index;  // object number → place in xref.objects
    for (std::size_t i = 0; i < xref->objects.size(); ++i)
        index[xref->objects[i].number] = i;
    const auto text = [&](std::size_t i) {
        return pdf.substr(xref->objects[i].begin, xref->objects[i].end - xref->objects[i].begin);
    };
    // The fonts that name a ToUnicode map, and the maps' new objects.
    std::map<std::size_t, std::string> replaced;
    for (std::size_t i = 0; i < xref->objects.size(); ++i) {
        const std::string_view font = text(i);
        bool reference = false;
        const std::optional<std::int64_t> target = ValueOf(font, "/ToUnicode", reference);
        if (!target)
            continue;
        const auto map = index.find(*target);
        // A /ToUnicode that is not an indirect reference, or that points at an object not in the
        // table, fails the rewrite.
        if (!reference || map == index.end())
            return std::nullopt;
        const std::string_view stream = text(map->second);
        const std::size_t keyword = stream.find("stream");
        if (keyword == std::string_view::npos)
            return std::nullopt;
        const std::string_view dictionary = stream.substr(0, keyword);
        // `reference` is reused here and now tells whether /Length is indirect.
        std::optional<std::int64_t> length = ValueOf(dictionary, "/Length", reference);
        if (length && reference) {
            const auto lengthObject = index.find(*length);
            if (lengthObject == index.end())
                return std::nullopt;
            // An indirect length is read from its object's text by skipping "N G obj" and taking
            // the number after it.
            std::size_t at = 0;
            const std::string_view body = text(lengthObject->second);
            ReadNumber(body, at);
            ReadNumber(body, at);
            at = SkipSpace(body, at) + 3;  // "obj"
            length = ReadNumber(body, at);
        }
        // The data starts after "stream" and one end of line, either CRLF or LF.
        std::size_t dataStart = keyword + 6;
        if (stream.substr(dataStart, 2) == "\r\n")
            dataStart += 2;
        else if (dataStart < stream.size() && stream[dataStart] == '\n')
            ++dataStart;
        if (!length || dataStart + static_cast<std::size_t>(*length) > stream.size())
            return std::nullopt;
        std::string data(stream.substr(dataStart, static_cast<std::size_t>(*length)));
        // FlateDecode is the only filter taken, and only when an inflater was given.
        if (dictionary.find("/Filter") != std::string_view::npos) {
            if (dictionary.find("/FlateDecode") == std::string_view::npos || !inflate)
                return std::nullopt;
            std::optional<std::string> plain = inflate(data);
            if (!plain)
                return std::nullopt;
            data = std::move(*plain);
        }
        std::optional<ToUnicodeMap> entries = ParseToUnicode(data);
        if (!entries)
            return std::nullopt;
        // The fixer gets the font's base name, or an empty string if it has none, and may edit the
        // entries in place.
        fix(NameAfter(font, "/BaseFont"), *entries);
        const std::string cmap = WriteToUnicode(*entries);
        const PdfObject& object = xref->objects[map->second];
        // The new object keeps the map object's number and generation. Its stream is unfiltered,
        // with /Length equal to the CMap's byte count. Two fonts sharing one map object replace it
        // twice, and the later font's result stands.
        replaced[map->second] = std::to_string(object.number) + " " +
                                std::to_string(object.generation) + " obj\n<< /Length " +
                                std::to_string(cmap.size()) + " >>\nstream\n" + cmap +
                                "\nendstream\nendobj\n";
    }
    // The file again, each object where it now falls.
    std::string out(pdf.substr(0, xref->objects.front().begin));
    // Each object number maps to its new offset in `out` and its generation, for the new table.
    std::map<std::int64_t, std::pair<std::size_t, std::int64_t>> places;
    for (std::size_t i = 0; i < xref->objects.size(); ++i) {
        places[xref->objects[i].number] = {out.size(), xref->objects[i].generation};
        const auto fixed = replaced.find(i);
        if (fixed != replaced.end())
            out += fixed->second;
        else
            out += text(i);
    }
    const std::size_t tableStart = out.size();
    // The table covers 0 up to the highest object number. Numbers not in use are written as free
    // entries, and entry 0 gets generation 65535.
    const std::int64_t size = places.rbegin()->first + 1;
    out += "xref\n0 " + std::to_string(size) + "\n";
    char line[32];
    for (std::int64_t number = 0; number < size; ++number) {
        const auto place = places.find(number);
        if (place == places.end())
            std::snprintf(line, sizeof line, "%010d %05d f \n", 0, number == 0 ? 65535 : 0);
        else
            std::snprintf(line, sizeof line, "%010llu %05lld n \n",
                          static_cast<unsigned long long>(place->second.first),
                          static_cast<long long>(place->second.second));
        out += line;
    }
    // The old trailer text is copied unchanged; only the offset after startxref is new.
    out += "trailer" + xref->trailer + "startxref\n" + std::to_string(tableStart) + "\n%%EOF\n";
    return out;
}

}  // namespace radexo
