#include "core/table_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "core/field_text.h"
#include "core/gbk_codec.h"

namespace radexo {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The lines looked at to choose the separator.
constexpr int kSeparatorLines = 100;
// Of the fields a survey looks at (a header, a row number) no more is kept:
// none of them is this long.
constexpr std::size_t kSurveyBytes = 24;

std::string_view WithoutMark(std::string_view text) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    return text;
}

// Reads the rows of a text one at a time. Each field goes where the sink
// says (a string, or nowhere: counted and dropped); a field keeps at most
// `limit` bytes.
class RowReader {
public:
    RowReader(std::string_view text, char separator)
        : text_(WithoutMark(text)), separator_(separator) {}

    bool done() const { return pos_ >= text_.size(); }

    // Reads the next row (not done()); `sink(i)` gives the string field i
    // goes into, or nullptr. Returns the row's number of fields.
    template <class Sink>
    std::size_t next(Sink&& sink, std::size_t limit = SIZE_MAX) {
        const char* p = text_.data() + pos_;
        const char* const end = text_.data() + text_.size();
        std::size_t field = 0;
        std::string* out = sink(field);
        auto append = [&](const char* from, const char* to) {
            if (out && out->size() < limit)
                out->append(from,
                            std::min(static_cast<std::size_t>(to - from), limit - out->size()));
        };
        bool fieldStart = true;
        while (p != end) {
            const char c = *p;
            if (c == '\n' || c == '\r') {
                p += c == '\r' && p + 1 != end && p[1] == '\n' ? 2 : 1;
                break;
            }
            if (c == separator_ && separator_ != '\0') {
                out = sink(++field);
                fieldStart = true;
                ++p;
                continue;
            }
            if (c == '"' && fieldStart) {
                // A quote opens a field only at its start; an unclosed one
                // runs to the end of the text.
                fieldStart = false;
                ++p;
                for (;;) {
                    const auto* q = static_cast<const char*>(
                        std::memchr(p, '"', static_cast<std::size_t>(end - p)));
                    if (!q) {
                        append(p, end);
                        p = end;
                        break;
                    }
                    append(p, q);
                    p = q + 1;
                    if (p == end || *p != '"')
                        break;
                    append(p, p + 1);
                    ++p;
                }
                continue;
            }
            const char* q = p + 1;
            while (q != end && *q != '\n' && *q != '\r' && (*q != separator_ || separator_ == '\0'))
                ++q;
            append(p, q);
            fieldStart = false;
            p = q;
        }
        pos_ = static_cast<std::size_t>(p - text_.data());
        return field + 1;
    }

private:
    std::string_view text_;
    char separator_;
    std::size_t pos_ = 0;
};

// A tab outside quotes would make a reader take the whole file as tab-
// separated (DelimiterOf), so a cell holding one is quoted too.
bool NeedsQuotes(std::string_view field) {
    for (char c : field)
        if (c == ',' || c == '"' || c == '\r' || c == '\n' || c == '\t' || c == ';')
            return true;
    return false;
}

void AppendField(std::string& out, std::string_view field) {
    if (!NeedsQuotes(field)) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// Whether the first fields of a row are the header TableAsCsv writes, for a
// table of either kind: a file exported from one recorder is read by the
// other as ours too.
bool IsOurHeader(const std::array<std::string, 3>& fields, std::size_t count) {
    if (count < 4 || fields[0] != "编号")
        return false;
    for (RecorderKind kind : {RecorderKind::Power, RecorderKind::Root})
        if (fields[1] == RecordTable::HeaderText(kind, 1) &&
            fields[2] == RecordTable::HeaderText(kind, 2))
            return true;
    return false;
}

// The whole number a field holds in decimal digits alone, or -1.
std::int64_t RowNumberOf(std::string_view field) {
    std::int64_t value = -1;
    if (field.empty() || field.size() > 10)
        return -1;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || field[0] == '-')
        return -1;
    return value;
}

// What the first reading of a text finds, before anything is kept.
struct Survey {
    char separator = '\0';
    bool header = false;    // the first row is our header (not counted)
    bool numbered = false;  // every row starts with its number
    std::size_t rows = 0;
    std::size_t wide = 0;  // rows with more fields than are taken
};

// `fit`: the fields a row gives the table (1 or 2). A numbered row carries
// its number first and may carry its result after the two inputs.
// A file (`ourHeader`) numbers its rows from 1 as the export does; a block
// copied from the grid from any row.
Survey SurveyOf(std::string_view text, std::size_t fit, bool ourHeader) {
    Survey s;
    s.separator = DelimiterOf(text);
    RowReader reader(text, s.separator);
    std::array<std::string, 3> first;
    auto sink = [&first](std::size_t i) { return i < first.size() ? &first[i] : nullptr; };
    std::size_t plainWide = 0, numberedWide = 0;
    bool numbered = true;
    std::int64_t start = 0;
    while (!reader.done()) {
        for (std::string& f : first)
            f.clear();
        const std::size_t fields = reader.next(sink, kSurveyBytes);
        if (ourHeader && s.rows == 0 && !s.header && IsOurHeader(first, fields)) {
            s.header = true;
            continue;
        }
        if (numbered) {
            const std::int64_t number = fields >= 4 ? RowNumberOf(first[0]) : -1;
            if (s.rows == 0)
                start = ourHeader ? 1 : number;
            numbered = number >= 0 && number == start + static_cast<std::int64_t>(s.rows);
        }
        plainWide += fields > fit;
        numberedWide += fields > 1 + fit + (fit == 2 ? 1 : 0);
        ++s.rows;
    }
    s.numbered = s.header || (numbered && s.rows > 0);
    s.wide = s.numbered ? numberedWide : plainWide;
    return s;
}

// The fields a row gives the table, as ASCII forms, and how many it has.
struct Taken {
    std::array<std::string, 2> cells;
    std::size_t count = 0;
};

// WithAsciiForms in place: each form shrinks from three bytes to one, so
// the text is rewritten over itself, without a copy of a long cell.
void TakeAsciiForms(std::string& text) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
        if (i + 2 < text.size() && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 &&
            (b(2) & 0xC0) == 0x80) {
            const char32_t c =
                char32_t(b(0) & 0x0F) << 12 | char32_t(b(1) & 0x3F) << 6 | char32_t(b(2) & 0x3F);
            const char32_t ascii = AsciiForm(c);
            if (ascii != c) {
                text[out++] = static_cast<char>(ascii);
                i += 2;
                continue;
            }
        }
        text[out++] = text[i];
    }
    text.resize(out);
}

// The second reading: of every row (after our header) the fields from the
// first input (after the number, in a numbered text), at most `fit`.
std::vector<Taken> TakenRows(std::string_view text, const Survey& s, std::size_t fit) {
    std::vector<Taken> rows;
    rows.reserve(s.rows);
    RowReader reader(text, s.separator);
    if (s.header)
        reader.next([](std::size_t) -> std::string* { return nullptr; });
    const std::size_t skip = s.numbered ? 1 : 0;
    while (!reader.done()) {
        Taken& row = rows.emplace_back();
        const std::size_t fields = reader.next([&row, skip, fit](std::size_t i) {
            return i >= skip && i - skip < fit ? &row.cells[i - skip] : nullptr;
        });
        row.count = fields > skip ? std::min(fields - skip, fit) : 0;
        for (std::string& field : row.cells)
            TakeAsciiForms(field);
    }
    return rows;
}

// The input column of a row whose text is no number, for naming the cell
// that stopped the rule. The edited column when both read (the power itself
// failed).
int UnreadableColumn(const RecordTable& table, Whole row, int edited) {
    for (int column : {1, 2}) {
        try {
            TextToReal(table.cell(column, row));
        } catch (const NumberError&) {
            return column;
        }
    }
    return edited;
}

// The table's warning when `rows` data rows are past its limit.
std::optional<std::string> RowLimitWarning(const RecordTable& table, std::int64_t rows) {
    try {
        RecordTable::CheckDataRowCount(rows, table.rowHeight());
    } catch (const TableLimitError& e) {
        return e.what();
    }
    return std::nullopt;
}

// Writes a row's cells from `column` on, then rules on the row once, as
// for the last of them; the first failure is kept. With
// `blanks` false, empty cells at the end are not written (the row is blank).
void WriteRow(RecordTable& table, Whole row, int column, Taken& taken, bool blanks,
              std::optional<std::string>& error) {
    auto& cells = taken.cells;
    std::size_t last = taken.count;
    while (last > 0 && !blanks && cells[last - 1].empty())
        --last;
    if (last == 0)
        return;
    for (std::size_t f = 0; f < last; ++f)
        table.setCell(column + static_cast<int>(f), row, std::move(cells[f]));
    const int edited = column + static_cast<int>(last) - 1;
    try {
        // An operand pasted empty leaves no result of the old operands.
        table.ApplyPastedCells(row, column, edited);
    } catch (const NumberError& e) {
        if (!error)
            error = "第" + WholeToText(row) + "行“" +
                    std::string(table.headerText(UnreadableColumn(table, row, edited))) +
                    "”列的内容无法计算：" + e.what();
    }
}

std::optional<std::string> WideRowsNote(const Survey& s, std::size_t fit) {
    if (s.wide == 0)
        return std::nullopt;
    const char* taken = s.numbered ? (fit == 2 ? "编号后的两个字段" : "编号后的一个字段")
                                   : (fit == 2 ? "前两个字段" : "第一个字段");
    return "有" + std::to_string(s.wide) + "行的字段多于表格能取的列：每行只取了" + taken +
           "，其余的字段已略去。";
}

void Release(std::string& text) {
    std::string().swap(text);
}

// Valid UTF-8: no stray continuation bytes, overlong forms, surrogates or
// code points past U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // Eight ASCII bytes at a time.
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, s + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                lo = 0xA0;
            if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                lo = 0x90;
            if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (i + length > n || s[i + 1] < lo || s[i + 1] > hi)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 after its mark; a lone surrogate or an odd last byte reads as U+FFFD.
std::string Utf16AsUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() / 2 * 3 / 2);
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? a << 8 | b : b << 8 | a);
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    if (i < bytes.size())
        AppendUtf8(out, 0xFFFD);
    return out;
}

}  // namespace

char DelimiterOf(std::string_view text) {
    text = WithoutMark(text);
    // Quotes open a field only at its start, as the reader takes them: the
    // quote of 3" (three inches) leaves the tab after it a separator.
    std::size_t tabs = 0, commas = 0, semicolons = 0;
    int lines = 0;
    bool fieldStart = true;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && lines < kSeparatorLines) {
        const char c = *p++;
        if (c == '"' && fieldStart) {
            for (;;) {
                const auto* q = static_cast<const char*>(
                    std::memchr(p, '"', static_cast<std::size_t>(end - p)));
                p = q ? q + 1 : end;
                if (p == end || *p != '"')
                    break;
                ++p;
            }
            fieldStart = false;
            continue;
        }
        tabs += c == '\t';
        commas += c == ',';
        semicolons += c == ';';
        if (c == '\n' || (c == '\r' && (p == end || *p != '\n')))
            ++lines;
        fieldStart = c == '\t' || c == ',' || c == ';' || c == '\n' || c == '\r';
    }
    if (tabs + commas + semicolons == 0)
        return '\0';
    if (tabs >= commas && tabs >= semicolons)
        return '\t';
    return semicolons >= commas ? ';' : ',';
}

TextRows ParseDelimited(std::string_view text) {
    return ParseDelimited(text, DelimiterOf(text));
}

TextRows ParseDelimited(std::string_view text, char delimiter) {
    TextRows rows;
    RowReader reader(text, delimiter);
    while (!reader.done()) {
        std::vector<std::string>& row = rows.emplace_back();
        reader.next([&row](std::size_t i) {
            row.resize(i + 1);
            return &row[i];
        });
    }
    return rows;
}

std::string WithAsciiForms(std::string_view utf8) {
    std::string text(utf8);
    TakeAsciiForms(text);
    return text;
}

std::string CsvTextAsUtf8(std::string bytes) {
    const std::string_view view = bytes;
    if (view.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        bytes.erase(0, kByteOrderMark.size());
        return bytes;
    }
    if (view.substr(0, 2) == "\xFF\xFE" || view.substr(0, 2) == "\xFE\xFF") {
        const bool bigEndian = view[0] == '\xFE';
        std::string text = Utf16AsUtf8(view.substr(2), bigEndian);
        Release(bytes);
        return text;
    }
    if (IsValidUtf8(view))
        return bytes;
    std::string text = GbkToUtf8(view);
    Release(bytes);
    return text;
}

DialogOutcome PasteRows(RecordTable& table, Whole row, int column, const TextRows& rows) {
    if (rows.empty())
        return DialogOutcome::Done();
    column = std::clamp(column, 1, 2);
    row = std::clamp<Whole>(row, 1, table.rowCount());
    const Whole before = table.rowCount();
    const std::int64_t last = std::int64_t{row} + static_cast<std::int64_t>(rows.size()) - 1;
    TableChange change;
    if (last > before) {
        if (auto warning = RowLimitWarning(table, last))
            return DialogOutcome::Warning(*warning);
        table.SetDataRowCount(static_cast<Whole>(last));
        change.inserted = {before + 1, static_cast<Whole>(last)};
    }
    change.cells = {row, static_cast<Whole>(last)};
    const std::size_t fit = static_cast<std::size_t>(3 - column);
    std::optional<std::string> error;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Taken taken;
        taken.count = std::min(rows[i].size(), fit);
        for (std::size_t f = 0; f < taken.count; ++f)
            taken.cells[f] = WithAsciiForms(rows[i][f]);
        WriteRow(table, row + static_cast<Whole>(i), column, taken, true, error);
    }
    if (error)
        return DialogOutcome::Error(*error, change);
    return DialogOutcome::Done(change);
}

TextOutcome PasteText(RecordTable& table, Whole row, int column, std::string text) {
    column = std::clamp(column, 1, 2);
    row = std::clamp<Whole>(row, 1, table.rowCount());
    const std::size_t fit = static_cast<std::size_t>(3 - column);
    const Survey survey = SurveyOf(text, fit, false);
    if (survey.rows == 0)
        return DialogOutcome::Done();
    const std::int64_t last = std::int64_t{row} + static_cast<std::int64_t>(survey.rows) - 1;
    const Whole before = table.rowCount();
    if (last > before) {
        if (auto warning = RowLimitWarning(table, last))
            return DialogOutcome::Warning(*warning);
    }
    std::vector<Taken> rows = TakenRows(text, survey, fit);
    Release(text);
    TableChange change;
    if (last > before) {
        table.SetDataRowCount(static_cast<Whole>(last));
        change.inserted = {before + 1, static_cast<Whole>(last)};
    }
    change.cells = {row, static_cast<Whole>(last)};
    std::optional<std::string> error;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row of one field leaves the second column as it was.
        WriteRow(table, row + static_cast<Whole>(i), column, rows[i], true, error);
        rows[i] = Taken();
    }
    TextOutcome outcome(error ? DialogOutcome::Error(*error, change) : DialogOutcome::Done(change));
    outcome.note = WideRowsNote(survey, fit);
    return outcome;
}

std::string TableAsCsv(const RecordTable& table) {
    std::string out;
    // Most rows are short numbers: a guess that saves the early regrowths
    // without a pass over the table.
    out.reserve(64 + static_cast<std::size_t>(table.rowCount()) * 32);
    out += kByteOrderMark;
    out += "编号";
    for (int column = 1; column <= 3; ++column) {
        out += ',';
        AppendField(out, table.headerText(column));
    }
    out += "\r\n";
    char number[16];
    for (Whole r = 1; r <= table.rowCount(); ++r) {
        const RecordTable::Row& cells = table.row(r);
        const auto end = std::to_chars(number, number + sizeof number, r).ptr;
        out.append(number, end);
        for (const std::string& cell : cells) {
            out += ',';
            AppendField(out, cell);
        }
        out += "\r\n";
    }
    return out;
}

TextOutcome ImportCsv(RecordTable& table, std::string bytes) {
    std::string text = CsvTextAsUtf8(std::move(bytes));
    const Survey survey = SurveyOf(text, 2, true);
    if (auto warning = RowLimitWarning(table, static_cast<std::int64_t>(survey.rows)))
        return DialogOutcome::Warning(*warning);
    std::vector<Taken> rows = TakenRows(text, survey, 2);
    Release(text);
    // Every allocation that could fail comes before the table changes.
    table.SetFormatAndRows(table.format(), std::vector<RecordTable::Row>(rows.size()));
    table.setCurrentRow(1);
    std::optional<std::string> error;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        WriteRow(table, static_cast<Whole>(i) + 1, 1, rows[i], false, error);
        rows[i] = Taken();
    }
    TextOutcome outcome(error ? DialogOutcome::Error(*error, TableChange::AllRows())
                              : DialogOutcome::Done(TableChange::AllRows()));
    outcome.note = WideRowsNote(survey, 2);
    return outcome;
}

}  // namespace radexo
