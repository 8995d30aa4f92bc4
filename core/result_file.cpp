#include "core/result_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/file_errors.h"
#include "core/gbk_codec.h"
#include "core/line_reading.h"
#include "core/safe_file_writer.h"

namespace radexo {

namespace {

constexpr size_t kSmallestBlock = size_t{1} << 16;
constexpr size_t kLargestGrowth = size_t{1} << 20;

char* Allocate(size_t bytes) {
    char* p = static_cast<char*>(std::malloc(std::max<size_t>(bytes, 1)));
    if (!p)
        throw std::bad_alloc();
    return p;
}

}  // namespace

void ResultLines::Block::Free::operator()(char* p) const {
    std::free(p);
}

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

ResultLines::ResultLines(const ResultLines& other) {
    append(other);
}

ResultLines& ResultLines::operator=(const ResultLines& other) {
    if (this != &other) {
        ResultLines copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ResultLines::~ResultLines() = default;

size_t ResultLines::textSize() const {
    size_t bytes = 0;
    for (const Block& block : blocks_)
        bytes += block.used - block.lines;
    return bytes;
}

size_t ResultLines::memoryBytes() const {
    size_t bytes = blocks_.capacity() * sizeof(Block);
    for (const Block& block : blocks_)
        bytes += block.capacity + block.marks.capacity() * sizeof(size_t);
    return bytes;
}

size_t ResultLines::blockOf(size_t i) const {
    const auto after =
        std::upper_bound(blocks_.begin(), blocks_.end(), i,
                         [](size_t line, const Block& block) { return line < block.firstLine; });
    return static_cast<size_t>(after - blocks_.begin()) - 1;
}

size_t ResultLines::startOf(size_t block, size_t i) const {
    const Block& b = blocks_[block];
    const size_t k = i - b.firstLine;
    size_t offset = b.marks[k / kMarkEvery];
    for (size_t skip = k % kMarkEvery; skip > 0; --skip) {
        const void* zero = std::memchr(b.data.get() + offset, 0, b.used - offset);
        offset = static_cast<size_t>(static_cast<const char*>(zero) - b.data.get()) + 1;
    }
    return offset;
}

std::string_view ResultLines::lineAt(size_t block, size_t offset) const {
    const Block& b = blocks_[block];
    const char* start = b.data.get() + offset;
    const void* zero = std::memchr(start, 0, b.used - offset);
    return std::string_view(start, static_cast<size_t>(static_cast<const char*>(zero) - start));
}

std::string_view ResultLines::operator[](size_t i) const {
    const size_t block = blockOf(i);
    return lineAt(block, startOf(block, i));
}

void ResultLines::const_iterator::locate() const {
    block_ = lines_->blockOf(index_);
    offset_ = lines_->startOf(block_, index_);
}

std::string_view ResultLines::const_iterator::operator*() const {
    if (block_ == kUnknown)
        locate();
    return lines_->lineAt(block_, offset_);
}

ResultLines::const_iterator& ResultLines::const_iterator::operator++() {
    if (block_ != kUnknown) {
        offset_ += lines_->lineAt(block_, offset_).size() + 1;
        if (offset_ >= lines_->blocks_[block_].used) {
            ++block_;
            offset_ = 0;
            if (block_ >= lines_->blocks_.size())
                block_ = kUnknown;
        }
    }
    ++index_;
    return *this;
}

ResultLines::Block& ResultLines::roomFor(size_t bytes, size_t room) {
    if (!blocks_.empty()) {
        Block& last = blocks_.back();
        if (last.capacity - last.used >= bytes)
            return last;
        if (last.lines == 0)
            blocks_.pop_back();
    }
    // A new block: the room asked for, and as the memo grows a share of what
    // it holds, so that a memo built line by line has few blocks.
    room = std::max({room, bytes, std::min(textSize() / 8, kLargestGrowth)});
    Block block;
    block.data.reset(Allocate(room));
    block.capacity = room;
    block.firstLine = size_;
    blocks_.push_back(std::move(block));
    return blocks_.back();
}

void ResultLines::endLine(Block& block, size_t start) {
    if (block.lines % kMarkEvery == 0)
        block.marks.push_back(start);
    ++block.lines;
    ++size_;
}

void ResultLines::push_back(std::string_view line) {
    line = line.substr(0, std::min(line.size(), line.find('\0')));
    Block& block = roomFor(line.size() + 1, kSmallestBlock);
    const size_t start = block.used;
    if (!line.empty())
        std::memcpy(block.data.get() + start, line.data(), line.size());
    block.data[start + line.size()] = '\0';
    block.used += line.size() + 1;
    endLine(block, start);
}

void ResultLines::append(const ResultLines& lines) {
    if (&lines == this) {
        ResultLines copy = lines;
        append(copy);
        return;
    }
    roomFor(lines.textSize() + lines.size(), kSmallestBlock);
    for (std::string_view line : lines)
        push_back(line);
}

void ResultLines::append(const std::vector<std::string>& lines) {
    size_t bytes = 0;
    for (const std::string& line : lines)
        bytes += line.size() + 1;
    roomFor(bytes, kSmallestBlock);
    for (const std::string& line : lines)
        push_back(line);
}

void ResultLines::clear() {
    std::vector<Block>().swap(blocks_);
    size_ = 0;
}

void ResultLines::reserve(size_t lines, size_t bytes) {
    roomFor(lines + bytes, 0);
}

void ResultLines::shrinkLast() {
    if (blocks_.empty())
        return;
    Block& last = blocks_.back();
    if (last.lines == 0) {
        blocks_.pop_back();
        return;
    }
    if (last.used < last.capacity) {
        // A large block shrinks where it is; nothing is copied.
        if (char* p = static_cast<char*>(std::realloc(last.data.get(), last.used))) {
            (void)last.data.release();
            last.data.reset(p);
            last.capacity = last.used;
        }
    }
    last.marks.shrink_to_fit();
}

std::vector<std::string> ResultLines::ToVector() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (std::string_view line : *this)
        out.emplace_back(line);
    return out;
}

bool operator==(const ResultLines& a, const ResultLines& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

void ResultLines::truncate(size_t lines) {
    // Also drops text beyond the last whole line, which a read cut short
    // leaves behind.
    lines = std::min(lines, size_);
    while (!blocks_.empty() && blocks_.back().firstLine >= lines)
        blocks_.pop_back();
    size_ = lines;
    if (blocks_.empty())
        return;
    Block& last = blocks_.back();
    const size_t keep = lines - last.firstLine;
    if (keep < last.lines) {
        last.used = startOf(blocks_.size() - 1, lines);
        last.lines = keep;
        last.marks.resize((keep + kMarkEvery - 1) / kMarkEvery);
    } else {
        // Every line kept: only text after the last one goes.
        const size_t lastStart = startOf(blocks_.size() - 1, lines - 1);
        last.used = lastStart + lineAt(blocks_.size() - 1, lastStart).size() + 1;
    }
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
    void Expect(std::uint64_t) override {}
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

// Appends straight into the memo: into one block with room for the most
// the file's text can be, of which only what the lines take is ever touched,
// and which is cut back to that when the read is done.
class ResultLinesReader : public TextLineSink {
public:
    explicit ResultLinesReader(ResultLines& memo) : memo_(memo), before_(memo.size()) {}
    // Takes the memo back to the lines it had before the read.
    void Undo() { memo_.truncate(before_); }
    void Finish() { memo_.shrinkLast(); }

    void Expect(std::uint64_t fileBytes) override {
        // Each byte of the file gives at most three bytes of UTF-8, and each
        // line end one zero byte.
        start_ = memo_.roomFor(static_cast<size_t>(3 * fileBytes + 1), 0).used;
    }
    void Append(std::string_view piece) override {
        ResultLines::Block* block = &memo_.blocks_.back();
        if (block->capacity - block->used < piece.size())
            block = &grow(piece.size());
        std::memcpy(block->data.get() + block->used, piece.data(), piece.size());
        block->used += piece.size();
    }
    void EndLine() override {
        ResultLines::Block* block = &memo_.blocks_.back();
        if (block->capacity == block->used)
            block = &grow(1);
        block->data[block->used++] = '\0';
        memo_.endLine(*block, start_);
        start_ = block->used;
    }

private:
    // A file that grew while it was read: room for `bytes` more, the line
    // begun so far moved along when it must change blocks.
    ResultLines::Block& grow(size_t bytes) {
        ResultLines::Block& last = memo_.blocks_.back();
        const size_t begun = last.used - start_;
        const size_t room = std::max(2 * (begun + bytes), kSmallestBlock);
        if (last.lines == 0) {
            char* p = static_cast<char*>(std::realloc(last.data.get(), room));
            if (!p)
                throw std::bad_alloc();
            (void)last.data.release();
            last.data.reset(p);
            last.capacity = room;
            return last;
        }
        const char* from = last.data.get() + start_;
        ResultLines::Block& block = memo_.roomFor(begun + bytes, room);
        std::memcpy(block.data.get(), from, begun);
        memo_.blocks_[memo_.blocks_.size() - 2].used = start_;
        block.used = begun;
        start_ = 0;
        return block;
    }

    ResultLines& memo_;
    size_t before_;
    size_t start_ = 0;  // where the line being read starts in the last block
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
    ReadTextFileLines(path, sink, kResultFileLimits);
    return lines;
}

void AppendResultFile(const std::string& path, ResultLines& memo) {
    ResultLinesReader reader(memo);
    try {
        ReadTextFileLines(path, reader, kResultFileLimits);
        reader.Finish();
    } catch (const std::bad_alloc&) {
        reader.Undo();
        ThrowCannotOpen(path, ENOMEM);
    } catch (...) {
        reader.Undo();
        throw;
    }
}

}  // namespace radexo
