// Fuzzes record files: any bytes open and append without a crash, within the
// table's limits, and with no value longer than the store gives; a table saved
// over any file gives the bytes a plain line-by-line merge gives, reads back
// exactly as it was, whatever else the file holds, and saving the same table
// again changes no byte.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/key_value_store.h"
#include "core/record_file.h"
#include "core/record_table.h"
#include "core/text_file.h"
#include "fuzz/scratch_file.h"

namespace {

using radexo::RecorderKind;
using radexo::RecordTable;

void WriteScratch(std::string_view bytes) {
    FILE* f = std::fopen(ScratchPath().c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        std::abort();
}

// A table whose texts all survive a save: no blanks or quotation marks
// around them, line breaks and zero characters inside.
const RecordTable& Known() {
    static const RecordTable table = [] {
        RecordTable t(RecorderKind::Power);
        t.setTitle("t€标题");
        t.setIntroLine("简介：第一行\r\n第二行");
        t.SetDataRowCount(3);
        t.setRow(1, {"2", "10", "1024"});
        t.setRow(2, {"中文", "x=y", "[1]"});
        t.setRow(3, {std::string("a\0b", 3), "c\nd", ""});
        t.setColWidths({0, 1, -2, 300});
        return t;
    }();
    return table;
}

bool SameTable(const RecordTable& a, const RecordTable& b) {
    if (a.title() != b.title() || a.introLine() != b.introLine() || a.rowCount() != b.rowCount() ||
        a.format() != b.format())
        return false;
    for (radexo::Whole r = 1; r <= a.rowCount(); ++r) {
        if (a.row(r) != b.row(r))
            return false;
    }
    return true;
}

// ---- a plain merge, line by line, to hold the store's fast one against ----

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool Header(std::string_view line, std::string_view& name) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[' || t.find(']') == std::string_view::npos)
        return false;
    name = Trim(t.substr(1, t.find(']') - 1));
    return true;
}

struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;  // GBK
};

// The sections and entries a save of `t` writes, in order.
std::vector<Section> WritesOf(const RecordTable& t) {
    auto text = [](std::string_view utf8) {
        return radexo::Utf8ToGbk(radexo::EncodeRecordValue(utf8));
    };
    std::vector<Section> out;
    out.push_back({"main",
                   {{"Title", text(t.title())},
                    {"Intro", text(t.introduction())},
                    {"RowCount", std::to_string(t.rowCount() + 1)},
                    {"Height", std::to_string(t.tableHeight())},
                    {"Width", std::to_string(t.tableWidth())},
                    {"DefaultRowHeight", std::to_string(t.rowHeight())}}});
    for (int c = 0; c < 4; ++c)
        out[0].entries.push_back({"colwidth" + std::to_string(c), std::to_string(t.colWidth(c))});
    // The known table has texts with line breaks: the file says it holds
    // their one-line forms.
    out[0].entries.push_back({"RadexoEscapes", "1"});
    for (radexo::Whole r = 1; r <= t.rowCount() + 1; ++r) {
        Section s{std::to_string(r), {}};
        for (int c = 1; c <= 3; ++c)
            s.entries.push_back({std::to_string(c), r <= t.rowCount() ? text(t.cell(c, r)) : ""});
        out.push_back(std::move(s));
    }
    return out;
}

std::string PlainMerge(std::string_view old, const std::vector<Section>& writes) {
    old = old.substr(0, std::min(old.size(), old.find('\0')));
    std::vector<std::string> lines = radexo::SplitTextLines(old);
    std::string out;
    std::vector<bool> merged(writes.size(), false);
    size_t i = 0;
    std::string_view name;
    while (i < lines.size() && !Header(lines[i], name))
        out += lines[i++] + "\r\n";
    while (i < lines.size()) {
        Header(lines[i], name);
        size_t end = i + 1;
        std::string_view other;
        while (end < lines.size() && !Header(lines[end], other))
            ++end;
        size_t target = writes.size();
        for (size_t w = 0; w < writes.size(); ++w) {
            if (radexo::SameName(writes[w].name, name) && !merged[w])
                target = w;
        }
        out += lines[i] + "\r\n";
        if (target == writes.size()) {
            for (size_t k = i + 1; k < end; ++k)
                out += lines[k] + "\r\n";
            i = end;
            continue;
        }
        merged[target] = true;
        const Section& w = writes[target];
        std::vector<bool> written(w.entries.size(), false);
        size_t content = end;
        while (content > i + 1 && Trim(lines[content - 1]).empty())
            --content;
        for (size_t k = i + 1; k < content; ++k) {
            size_t eq = lines[k].find('=');
            size_t hit = w.entries.size();
            if (eq != std::string::npos) {
                std::string_view key = Trim(std::string_view(lines[k]).substr(0, eq));
                for (size_t e = 0; e < w.entries.size() && hit == w.entries.size(); ++e) {
                    if (!written[e] && radexo::SameName(w.entries[e].first, key))
                        hit = e;
                }
                if (hit != w.entries.size()) {
                    written[hit] = true;
                    out += std::string(key) + "=" + w.entries[hit].second + "\r\n";
                    continue;
                }
            }
            out += lines[k] + "\r\n";
        }
        for (size_t e = 0; e < w.entries.size(); ++e) {
            if (!written[e])
                out += w.entries[e].first + "=" + w.entries[e].second + "\r\n";
        }
        for (size_t k = content; k < end; ++k)
            out += lines[k] + "\r\n";
        i = end;
    }
    for (size_t w = 0; w < writes.size(); ++w) {
        if (merged[w])
            continue;
        out += "[" + writes[w].name + "]\r\n";
        for (const auto& [key, value] : writes[w].entries)
            out += key + "=" + value + "\r\n";
    }
    return out;
}

// Opens and appends `bytes` as a file of `kind`, in memory or through the
// scratch file holding them.
void OpenAndAppend(RecorderKind kind, std::string_view bytes, bool inFile) {
    RecordTable t(kind);
    try {
        if (inFile)
            radexo::OpenRecordFile(t, ScratchPath());
        else
            radexo::OpenRecordBytes(t, std::string(bytes));
    } catch (const radexo::TableLimitError&) {
        if (t.rowCount() != 9 || t.format() != radexo::TableFormat{})
            std::abort();  // a refused file changes nothing
    }
    if (t.rowCount() < 1 || t.rowCount() > t.maxDataRows())
        std::abort();
    // A title is cut to 2047 bytes of GBK, unless it is the one-line form of a
    // text with line breaks, which is never longer than the file.
    if (t.title().size() > 3 * radexo::KeyValueStore::kMaxValueBytes &&
        t.title().size() > 2 * bytes.size() + 16)
        std::abort();
    const radexo::Whole before = t.rowCount();
    try {
        if (inFile)
            radexo::AppendRecordFile(t, ScratchPath(), true, true);
        else
            radexo::AppendRecordBytes(t, std::string(bytes), true, true);
        if (t.rowCount() <= before)
            std::abort();  // an append adds at least its blank row
    } catch (const radexo::TableLimitError&) {
        if (t.rowCount() != before)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Choices by a hash of all the input's bytes (inputs that reach new code
    // are kept and changed a little at a time, so a choice by size or one
    // byte would soon settle on one answer).
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    // The two recorders read files alike but for their words: each input is
    // opened as one of them.
    const RecorderKind kind = hash & 1 ? RecorderKind::Root : RecorderKind::Power;
    OpenAndAppend(kind, bytes, false);

    // The known table saved over these bytes reads back whole.
    const std::string saved = radexo::SavedRecordBytes(Known(), bytes);
    static const std::vector<Section> writes = WritesOf(Known());
    if (saved != PlainMerge(bytes, writes))
        std::abort();
    RecordTable back(RecorderKind::Root);
    radexo::OpenRecordBytes(back, saved);
    if (!SameTable(back, Known()))
        std::abort();
    if (radexo::SavedRecordBytes(Known(), saved) != saved)
        std::abort();

    // The file functions read and save as the in-memory ones do. They cost
    // many times more, so only one input in sixteen goes through them.
    if ((hash >> 28) == 0) {
        WriteScratch(bytes);
        OpenAndAppend(kind, bytes, true);
        radexo::SaveRecordFile(Known(), ScratchPath());
        if (radexo::ReadWholeFile(ScratchPath()) != saved)
            std::abort();
        RecordTable fromFile(RecorderKind::Root);
        radexo::OpenRecordFile(fromFile, ScratchPath());
        if (!SameTable(fromFile, Known()))
            std::abort();
    }
    return 0;
}
