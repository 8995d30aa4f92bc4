// Fuzzes the picture of an approximation run read back from memo lines (a
// file's or edited ones): the block around a caret line, its rows, their
// layout and the SVG written from it.
//
// The first byte picks the caret line and the width, the second whether the
// bytes 1..8 and 11..14 of the lines stand for the words and lines of a memo
// (so runs of steps are met often) or are kept as they are; the rest is the
// lines, split at line feeds. The block found holds the caret's line when a
// block starts at or before it, and is otherwise the last block; the layout
// has a finite size; and the SVG of lines in UTF-8 is well-formed XML in
// UTF-8 with only characters XML allows.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/approximation_picture.h"
#include "core/picture_layout.h"
#include "core/root_approximation.h"
#include "fuzz/fields.h"

namespace {

using namespace radexo;

void Check(bool condition) {
    if (!condition)
        std::abort();
}

std::string_view Word(char c) {
    switch (c) {
        case 1:
            return "→因为";
        case 2:
            return "所以";
        case 3:
            return "<x<";
        case 4:
            return "。";
        case 5:
            return kBlockStartLine;
        case 6:
            return kPositiveHalfHeading;
        case 7:
            return "因此x大约是";
        case 8:
            return "或";
        case 11:
            return "又因为";
        case 12:
            return ">x>";
        case 13:
            return kNegativeHalfHeading;
        case 14:
            return "x^";
        default:
            return {};
    }
}

// The code point at s[i] of valid UTF-8, and its length in `len`.
char32_t CodePoint(std::string_view s, std::size_t i, std::size_t& len) {
    const auto c = static_cast<unsigned char>(s[i]);
    len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t k = 1; k < len; ++k)
        cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == ':' || c == '_' || c == '.';
}

// Well-formed XML as far as a writer of elements, attributes and text can go
// wrong: one root element, tags that nest and match, quoted attributes once
// each, no bare '<' or '&' in text or values, entity references that exist.
bool IsWellFormedXml(std::string_view xml) {
    if (!IsValidUtf8(xml))
        return false;
    for (std::size_t i = 0, len = 0; i < xml.size(); i += len)
        if (!IsXmlChar(CodePoint(xml, i, len)))
            return false;
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < xml.size() &&
               (xml[i] == ' ' || xml[i] == '\n' || xml[i] == '\t' || xml[i] == '\r'))
            ++i;
    };
    // A reference at xml[i] == '&': passes over it.
    auto reference = [&] {
        const std::size_t semi = xml.find(';', i);
        if (semi == std::string_view::npos)
            return false;
        const std::string_view name = xml.substr(i + 1, semi - i - 1);
        if (name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos")
            return false;
        i = semi + 1;
        return true;
    };
    auto name = [&] {
        const std::size_t start = i;
        while (i < xml.size() && IsNameChar(xml[i]))
            ++i;
        return xml.substr(start, i - start);
    };
    if (xml.starts_with("<?xml")) {
        const std::size_t end = xml.find("?>");
        if (end == std::string_view::npos)
            return false;
        i = end + 2;
    }
    std::vector<std::string_view> open;
    bool rootSeen = false;
    skipSpace();
    while (i < xml.size()) {
        if (xml[i] != '<') {
            if (open.empty())
                return false;  // text outside the root
            if (xml[i] == '&') {
                if (!reference())
                    return false;
            } else {
                if (xml[i] == '>' && i >= 2 && xml.substr(i - 2, 2) == "]]")
                    return false;
                ++i;
            }
            continue;
        }
        ++i;
        if (i < xml.size() && xml[i] == '/') {
            ++i;
            const std::string_view closed = name();
            skipSpace();
            if (open.empty() || open.back() != closed || i >= xml.size() || xml[i] != '>')
                return false;
            open.pop_back();
            ++i;
            if (open.empty())
                skipSpace();
            continue;
        }
        if (open.empty() && rootSeen)
            return false;  // a second root
        const std::string_view element = name();
        if (element.empty())
            return false;
        std::vector<std::string_view> attributes;
        for (;;) {
            const std::size_t before = i;
            skipSpace();
            if (i >= xml.size())
                return false;
            if (xml[i] == '>' || xml[i] == '/')
                break;
            if (i == before)
                return false;  // attributes apart
            const std::string_view attribute = name();
            if (attribute.empty() || i >= xml.size() || xml[i] != '=')
                return false;
            for (std::string_view seen : attributes)
                if (seen == attribute)
                    return false;
            attributes.push_back(attribute);
            ++i;
            if (i >= xml.size() || (xml[i] != '"' && xml[i] != '\''))
                return false;
            const char quote = xml[i++];
            while (i < xml.size() && xml[i] != quote) {
                if (xml[i] == '<')
                    return false;
                if (xml[i] == '&') {
                    if (!reference())
                        return false;
                } else {
                    ++i;
                }
            }
            if (i >= xml.size())
                return false;
            ++i;
        }
        rootSeen = true;
        if (xml[i] == '/') {
            if (i + 1 >= xml.size() || xml[i + 1] != '>')
                return false;
            i += 2;
            if (open.empty())
                skipSpace();
            continue;
        }
        ++i;
        open.push_back(element);
    }
    return rootSeen && open.empty();
}

bool IsStart(std::string_view line) {
    return line == kBlockStartLine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::uint8_t choice = data[0];
    const bool words = data[1] & 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    std::vector<std::string> list(1);
    for (char c : text) {
        if (c == '\n') {
            list.emplace_back();
            continue;
        }
        const std::string_view word = words ? Word(c) : std::string_view();
        if (!word.empty())
            list.back() += word;
        else
            list.back() += c;
    }
    // A memo line ends at a zero byte; the lines as the memo holds them.
    for (std::string& line : list)
        line = std::string(line.c_str());
    const ResultLines lines(list);
    Check(lines.size() == list.size());

    // The caret anywhere in the lines or a little past them.
    const std::size_t n = list.size();
    const std::size_t at = choice % (n + 2);
    const BlockRange block = BlockAround(lines, at);
    std::size_t lastStart = n, startAtOrBefore = n;
    for (std::size_t i = 0; i < n; ++i) {
        if (IsStart(list[i])) {
            lastStart = i;
            if (i <= at)
                startAtOrBefore = i;
        }
    }
    if (lastStart == n) {
        Check(block.first == n && block.last == n);
    } else {
        const std::size_t first = at < n && startAtOrBefore != n ? startAtOrBefore : lastStart;
        Check(block.first == first);
        Check(block.last > block.first && block.last <= n);
        Check(block.last == n || IsStart(list[block.last]));
        for (std::size_t i = block.first + 1; i < block.last; ++i)
            Check(!IsStart(list[i]));
        if (at < n && startAtOrBefore != n)
            Check(block.first <= at && at < block.last);
    }

    const ApproximationPicture picture = PictureAround(lines, at);
    for (const PictureHalf& half : picture.halves)
        Check(!half.rows.empty());
    const double width = kPictureMinWidth + (choice >> 4) * 500.0;
    const PictureLayout layout = LayOutPicture(picture, width);
    Check(std::isfinite(layout.width) && std::isfinite(layout.height) && layout.height > 0);
    const std::string svg = PictureSvg(layout);
    bool utf8 = true;
    for (const std::string& line : list)
        utf8 = utf8 && IsValidUtf8(line);
    if (utf8)
        Check(IsWellFormedXml(svg));
    return 0;
}
