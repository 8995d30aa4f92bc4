/*
 * Tests the ToUnicode CMap reader and writer and the rewrite of every font's ToUnicode map inside
 * a PDF. MakePdf lays out a minimal PDF with one cross-reference table, Stream wraps bytes as a
 * stream object, and ExpectTableMatches checks that the table's in-use offsets still land on their
 * objects. The rewrite takes the PDF bytes, an inflater for compressed streams and a callback that
 * edits each font's map. It returns nothing when it cannot rewrite a file safely.
 */
#include "core/pdf_text_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace radexo {
namespace {

TEST(ToUnicodeMap, ReadsCharactersAndRangesOfBothKinds) {
    // Covers both bfchar and bfrange entries, and both range forms: one start value that is
    // counted upward, and an array with one value per code.
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
        "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
        "2 beginbfchar\n<0003> <2F45>\n<0004> <D835DC00>\nendbfchar\n"
        "2 beginbfrange\n<0010> <0012> <0030>\n<0020> <0021> [<516B> <FF5E>]\nendbfrange\n"
        "endcmap CMapName currentdict /CMap defineresource pop end end\n";
    const std::optional<ToUnicodeMap> map = ParseToUnicode(cmap);
    ASSERT_TRUE(map);
    // The pair <D835DC00> is UTF-16 and reads as U+1D400. The range <0010> <0012> starting at
    // <0030> gives 0x10→'0', 0x11→'1', 0x12→'2'.
    const ToUnicodeMap expected{{3, U"\u2F45"}, {4, U"\U0001D400"}, {0x10, U"0"},     {0x11, U"1"},
                                {0x12, U"2"},   {0x20, U"\u516B"},  {0x21, U"\uFF5E"}};
    EXPECT_EQ(*map, expected);
}

TEST(ToUnicodeMap, RefusesWhatIsNotACMap) {
    // Refused, in order: empty text, text with no section, a bfchar with no destination, a
    // destination that is not hex, a section that never ends, and a range whose start is above its
    // end.
    for (const char* text :
         {"", "hello", "1 beginbfchar <0003> endbfchar", "1 beginbfchar <0003> <zz> endbfchar",
          "1 beginbfchar <0003> <0041>", "1 beginbfrange <0005> <0001> <0041> endbfrange"})
        EXPECT_FALSE(ParseToUnicode(text)) << text;
}

TEST(ToUnicodeMap, WritesWhatItReads) {
    ToUnicodeMap map;
    // 250 entries here plus 2 below make 252, which the writer splits into sections of 100, 100
    // and 52.
    for (std::uint32_t code = 1; code <= 250; ++code)
        map[code] = std::u32string(1, static_cast<char32_t>(0x4E00 + code));
    map[300] = U"\U00020000";
    map[301] = U"ff";
    const std::string cmap = WriteToUnicode(map);
    EXPECT_EQ(ParseToUnicode(cmap), map);
    // Sections of at most 100 entries.
    EXPECT_NE(cmap.find("100 beginbfchar"), std::string::npos);
    EXPECT_NE(cmap.find("52 beginbfchar"), std::string::npos);
}

// A PDF as a writer lays it out: objects, one cross-reference table, the
// trailer. `objects[i]` is the body of object i + 1.
std::string MakePdf(const std::vector<std::string>& objects, const std::string& trailerExtra = "") {
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // Taken before the table is appended, so that startxref names the table's first byte.
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (const std::size_t offset : offsets) {
        // Every entry is exactly 20 bytes: a 10-digit offset, a space, a 5-digit generation, a
        // space, the type letter, a space and the newline. ExpectTableMatches steps through the
        // table by that width.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" +
           trailerExtra + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

std::string Stream(const std::string& data, const std::string& extra = "") {
    return "<< /Length " + std::to_string(data.size()) + extra + " >>\nstream\n" + data +
           "\nendstream";
}

const std::string kFontMap = "1 beginbfchar\n<0001> <2F45>\nendbfchar\n";

// Every in-use entry of the table points at its object's first line.
void ExpectTableMatches(const std::string& pdf) {
    const std::size_t mark = pdf.rfind("startxref");
    ASSERT_NE(mark, std::string::npos);
    // Skips "startxref" and its newline to reach the offset digits.
    const std::size_t table = std::stoul(pdf.substr(mark + 10));
    ASSERT_EQ(pdf.compare(table, 4, "xref"), 0);
    std::size_t at = pdf.find('\n', pdf.find('\n', table) + 1) + 1;  // past "0 N"
    for (int number = 0; pdf.compare(at, 7, "trailer") != 0; ++number, at += 20) {
        // Byte 17 of an entry is its type letter, so free entries such as entry 0 are skipped.
        if (pdf[at + 17] != 'n')
            continue;
        const std::size_t offset = std::stoul(pdf.substr(at, 10));
        const std::string head = std::to_string(number) + " 0 obj";
        EXPECT_EQ(pdf.compare(offset, head.size(), head), 0) << number;
    }
}

TEST(RewriteToUnicodeMaps, GivesEachFontTheCorrectedMapAndANewTable) {
    // A plain map with its length in an object of its own, and a
    // compressed one (the inflater here reverses the bytes).
    std::string packed = kFontMap;
    std::reverse(packed.begin(), packed.end());
    // Object 3 uses map 4, whose length is held in object 5. Object 6 uses map 7, which is
    // reversed and marked FlateDecode.
    const std::string pdf = MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [] /Count 0 >>",
        "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+NotoSansCJKsc-Regular /ToUnicode 4 0 R "
        ">>",
        "<< /Length 5 0 R >>\nstream\n" + kFontMap + "\nendstream",
        std::to_string(kFontMap.size()),
        "<< /Type /Font /Subtype /Type0 /BaseFont /GHIJKL+Other /ToUnicode 7 0 R >>",
        Stream(packed, " /Filter /FlateDecode"),
    });
    std::vector<std::string> fonts;
    const std::optional<std::string> out = RewriteToUnicodeMaps(
        pdf,
        [](std::string_view data) -> std::optional<std::string> {
            // Undoes the reversal of packed, so map 7 reads as kFontMap.
            return std::string(data.rbegin(), data.rend());
        },
        [&](std::string_view font, ToUnicodeMap& map) {
            fonts.emplace_back(font);
            map[1] = U"\u65B9";
        });
    ASSERT_TRUE(out);
    EXPECT_EQ(fonts, (std::vector<std::string>{"ABCDEF+NotoSansCJKsc-Regular", "GHIJKL+Other"}));
    ExpectTableMatches(*out);
    // /Size 8 is the seven objects plus free entry 0. The trailer keeps its form.
    EXPECT_NE(out->find("<< /Size 8 /Root 1 0 R >>"), std::string::npos);
    // Rewritten maps are stored without a filter.
    EXPECT_EQ(out->find("/FlateDecode"), std::string::npos);
    // Both maps now read 方, and a second pass finds them as written.
    int maps = 0;
    // No inflater is needed on this pass, because no stream is compressed any more.
    RewriteToUnicodeMaps(*out, nullptr, [&](std::string_view, ToUnicodeMap& map) {
        EXPECT_EQ(map, (ToUnicodeMap{{1, U"\u65B9"}}));
        ++maps;
    });
    EXPECT_EQ(maps, 2);
}

TEST(RewriteToUnicodeMaps, LeavesAloneWhatItCannotRewriteSafely) {
    const auto fix = [](std::string_view, ToUnicodeMap&) {};
    const std::string font = "<< /Type /Font /ToUnicode 2 0 R >>";
    struct Case {
        const char* what;
        std::string pdf;
    };
    const Case cases[] = {
        {"no table", "%PDF-1.4\n1 0 obj\n<< >>\nendobj\n"},
        {"a later update", MakePdf({font, Stream(kFontMap)}, " /Prev 9")},
        {"a map that is missing", MakePdf({"<< /ToUnicode 5 0 R >>"})},
        {"a map that does not read", MakePdf({font, Stream("not a map")})},
        {"a length past the end", MakePdf({font, "<< /Length 99999 >>\nstream\nx\nendstream"})},
        {"a compressed map and no inflater", MakePdf({font, Stream("x", " /Filter /FlateDecode")})},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(RewriteToUnicodeMaps(c.pdf, nullptr, fix)) << c.what;
    // An entry of the table that does not point at its object.
    std::string moved = MakePdf({font, Stream(kFontMap)});
    // The 9 bytes of "xref\n0 3\n" plus the 20-byte free entry land on object 1's offset. Zeroing
    // it points the entry at "%PDF" instead of "1 0 obj".
    const std::size_t entry = moved.rfind("xref\n0 3\n") + 9 + 20;
    for (std::size_t i = 0; i < 10; ++i)
        moved[entry + i] = '0';
    EXPECT_FALSE(RewriteToUnicodeMaps(moved, nullptr, fix));
}

}  // namespace
}  // namespace radexo
