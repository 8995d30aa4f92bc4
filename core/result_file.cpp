#include "core/result_file.h"

#include <algorithm>

#include "core/text_file.h"

namespace radexo {

ResultLines::ResultLines(std::initializer_list<std::string_view> lines) {
    size_t bytes = 0;
    for (std::string_view line : lines)
        bytes += line.size();
    reserve(lines.size(), bytes);
    for (std::string_view line : lines)
        push_back(line);
}

ResultLines::ResultLines(const std::vector<std::string>& lines) {
    append(lines);
}

void ResultLines::push_back(std::string_view line) {
    text_ += line;
    ends_.push_back(text_.size());
}

void ResultLines::append(const ResultLines& lines) {
    if (&lines == this) {
        ResultLines copy = lines;
        append(copy);
        return;
    }
    growFor(lines.size(), lines.textSize());
    const size_t base = text_.size();
    text_ += lines.text_;
    for (size_t end : lines.ends_)
        ends_.push_back(base + end);
}

void ResultLines::append(const std::vector<std::string>& lines) {
    size_t bytes = 0;
    for (const std::string& line : lines)
        bytes += line.size();
    growFor(lines.size(), bytes);
    for (const std::string& line : lines)
        push_back(line);
}

void ResultLines::growFor(size_t lines, size_t bytes) {
    // Appends take a quarter more room than they need when the memo must
    // grow, so a run appended to a large memo does not copy it each time.
    if (text_.size() + bytes > text_.capacity() || ends_.size() + lines > ends_.capacity())
        reserve(lines + size() / 4, bytes + textSize() / 4);
}

void ResultLines::clear() {
    std::string().swap(text_);
    std::vector<size_t>().swap(ends_);
}

void ResultLines::reserve(size_t lines, size_t bytes) {
    // std::string may double its capacity when asked for more; a fresh
    // buffer of the exact size keeps a large memo from holding twice its text.
    if (text_.size() + bytes > text_.capacity()) {
        std::string grown;
        grown.reserve(text_.size() + bytes);
        grown += text_;
        text_.swap(grown);
    }
    ends_.reserve(ends_.size() + lines);
}

std::vector<std::string> ResultLines::ToVector() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (std::string_view line : *this)
        out.emplace_back(line);
    return out;
}

void ResultLines::truncate(size_t lines) {
    // Also drops text beyond the last whole line, which a read cut short
    // leaves behind.
    ends_.resize(std::min(lines, ends_.size()));
    text_.resize(ends_.empty() ? 0 : ends_.back());
}

namespace {

template <class Lines>
size_t TextSizeOf(const Lines& lines) {
    size_t size = 0;
    for (std::string_view line : lines)
        size += line.size() + 2;
    return size;
}

template <class Lines>
void Save(const std::string& path, const Lines& lines) {
    // Converted into a small buffer that goes to the file whenever it fills:
    // the file's content is never held whole.
    constexpr size_t kPiece = size_t{1} << 18;
    SafeFileWriter file(path);
    std::string buffer;
    GbkWriter writer(buffer, kPiece + kPiece / 4);
    for (std::string_view line : lines) {
        writer.Append(line);
        writer.Append("\r\n");
        if (writer.size() >= kPiece) {
            file.Write(writer.view());
            writer.clear();
        }
    }
    file.Write(writer.view());
    file.Commit();
}

class VectorSink : public TextLineSink {
public:
    explicit VectorSink(std::vector<std::string>& lines) : lines_(lines) {}
    void Expect(size_t lines, size_t) override { lines_.reserve(lines); }
    void Append(std::string_view piece) override { line_ += piece; }
    void EndLine() override {
        // A copy takes exactly the line's size; the buffer is kept for the next.
        lines_.emplace_back(line_);
        line_.clear();
    }

private:
    std::vector<std::string>& lines_;
    std::string line_;
};

}  // namespace

// Appends straight into the memo's buffer, sized once from the measure the
// reader takes before the lines.
class ResultLinesReader : public TextLineSink {
public:
    explicit ResultLinesReader(ResultLines& memo) : memo_(memo), before_(memo.size()) {}
    // Takes the memo back to the lines it had before the read.
    void Undo() { memo_.truncate(before_); }
    void Expect(size_t lines, size_t bytes) override { memo_.reserve(lines, bytes); }
    void Append(std::string_view piece) override { memo_.text_ += piece; }
    void EndLine() override { memo_.ends_.push_back(memo_.text_.size()); }

private:
    ResultLines& memo_;
    size_t before_;
};

std::string ResultText(const std::vector<std::string>& lines) {
    std::string text;
    text.reserve(TextSizeOf(lines));
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void SaveResultFile(const std::string& path, const std::vector<std::string>& lines) {
    Save(path, lines);
}

void SaveResultLines(const std::string& path, const ResultLines& memo) {
    Save(path, memo);
}

std::vector<std::string> ReadResultFile(const std::string& path) {
    std::vector<std::string> lines;
    VectorSink sink(lines);
    ReadTextFileLines(path, sink);
    return lines;
}

void AppendResultFile(const std::string& path, ResultLines& memo) {
    ResultLinesReader reader(memo);
    try {
        ReadTextFileLines(path, reader);
    } catch (...) {
        reader.Undo();
        throw;
    }
}

}  // namespace radexo
