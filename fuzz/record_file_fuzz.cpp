// Fuzzes record files: any bytes open and append without a crash, within the
// table's limits, and with no value longer than the store gives; a table saved
// over any file reads back exactly as it was, whatever else the file holds;
// and saving the same table again changes no byte.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/key_value_store.h"
#include "core/record_file.h"
#include "core/record_table.h"
#include "core/text_file.h"

namespace {

using radexo::RecorderKind;
using radexo::RecordTable;

// A file of this process's own, removed at exit.
const std::string& ScratchPath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/radexo-fuzz-XXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        close(fd);
        return pattern;
    }();
    static const bool removed = [] { return std::atexit([] { unlink(ScratchPath().c_str()); }); }();
    (void)removed;
    return path;
}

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

void OpenAndAppend(RecorderKind kind) {
    RecordTable t(kind);
    try {
        radexo::OpenRecordFile(t, ScratchPath());
    } catch (const radexo::TableLimitError&) {
        if (t.rowCount() != 9 || t.format() != radexo::TableFormat{})
            std::abort();  // a refused file changes nothing
    }
    if (t.rowCount() < 1 || t.rowCount() > t.maxDataRows())
        std::abort();
    // A title is cut to 2047 bytes of GBK, unless it is the one-line form of a
    // text with line breaks, which is never taken beyond 64 KiB.
    if (t.title().size() > 3 * 65536)
        std::abort();
    const radexo::Whole before = t.rowCount();
    try {
        radexo::AppendRecordFile(t, ScratchPath(), true, true);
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
    WriteScratch(bytes);
    OpenAndAppend(RecorderKind::Power);
    OpenAndAppend(RecorderKind::Root);

    // The known table saved over these bytes reads back whole.
    radexo::SaveRecordFile(Known(), ScratchPath());
    const std::string saved = radexo::ReadWholeFile(ScratchPath());
    RecordTable back(RecorderKind::Root);
    radexo::OpenRecordFile(back, ScratchPath());
    if (!SameTable(back, Known()))
        std::abort();
    radexo::SaveRecordFile(Known(), ScratchPath());
    if (radexo::ReadWholeFile(ScratchPath()) != saved)
        std::abort();
    return 0;
}
