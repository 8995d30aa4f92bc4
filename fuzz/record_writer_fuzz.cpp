// Fuzzes the record writer with any texts: a title, an introduction and the
// cells of up to three rows, of any length (past the store's 2047-byte cut of
// a value) and any bytes. Every save opens again with the same number of
// rows; a text that fits within the cut, has no blanks or quotation marks that
// a reader would take off and reads back from the file's code page as itself,
// comes back exactly; every other comes back as valid UTF-8 no longer than
// the cut allows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/key_value_store.h"
#include "core/record_file.h"
#include "core/record_table.h"
#include "core/text_file.h"
#include "fuzz/fields.h"
#include "fuzz/scratch_file.h"

using radexo::RecordTable;
using radexo::Whole;

namespace {

bool ComesBackExactly(std::string_view text) {
    if (text.find('"') != std::string_view::npos)
        return false;
    // A value in single quotes is read without them.
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
        return false;
    if (!text.empty() &&
        (text.front() == ' ' || text.front() == '\t' || text.back() == ' ' || text.back() == '\t'))
        return false;
    if (radexo::GbkToUtf8(radexo::Utf8ToGbk(text)) != text)
        return false;
    return radexo::Utf8ToGbk(radexo::EncodeRecordValue(text)).size() <=
           radexo::KeyValueStore::kMaxValueBytes;
}

void Check(std::string_view written, std::string_view read) {
    if (ComesBackExactly(written)
            ? read != written
            : !IsValidUtf8(read) || read.size() > 3 * radexo::KeyValueStore::kMaxValueBytes)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const auto kind = data[0] & 1 ? radexo::RecorderKind::Root : radexo::RecorderKind::Power;
    const Whole rows = 1 + (data[0] >> 1) % 3;
    const std::vector<std::string_view> f = Fields(data + 1, size - 1, 2 + 3 * 3);
    RecordTable table(kind);
    table.setTitle(std::string(f[0]));
    table.setIntroLine("简介：" + std::string(f[1]));
    table.SetDataRowCount(rows);
    for (Whole r = 1; r <= rows; ++r) {
        const std::size_t at = 2 + 3 * static_cast<std::size_t>(r - 1);
        table.setRow(r, {std::string(f[at]), std::string(f[at + 1]), std::string(f[at + 2])});
    }
    // Each save goes over the one before, as saves to one file do. The file
    // functions share their code with the in-memory ones and cost many times
    // more: one input in sixteen, by a hash of its bytes, goes through them.
    static std::string last;
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    RecordTable back(kind);
    if ((hash >> 28) == 0) {
        FILE* f = std::fopen(ScratchPath().c_str(), "wb");
        if (!f || std::fwrite(last.data(), 1, last.size(), f) != last.size() || std::fclose(f) != 0)
            std::abort();
        radexo::SaveRecordFile(table, ScratchPath());
        radexo::OpenRecordFile(back, ScratchPath());
        last = radexo::ReadWholeFile(ScratchPath());
    } else {
        last = radexo::SavedRecordBytes(table, last);
        radexo::OpenRecordBytes(back, last);
    }
    if (back.rowCount() != rows)
        std::abort();
    Check(table.title(), back.title());
    if (!IsValidUtf8(back.introLine()))
        std::abort();
    for (Whole r = 1; r <= rows; ++r) {
        for (int c = 1; c <= 3; ++c)
            Check(table.cell(c, r), back.cell(c, r));
    }
    return 0;
}
