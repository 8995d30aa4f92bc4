#include "core/result_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/fd_guard.h"
#include "core/file_errors.h"
#include "core/gbk_codec.h"
#include "core/line_reading.h"
#include "core/safe_file_writer.h"

namespace radexo {

namespace {

constexpr size_t kSmallestBlock = size_t{1} << 16;
constexpr size_t kLargestGrowth = size_t{1} << 20;

// The block a read of a large file reserves (three times the file) asks for
// large pages: each fresh small page costs the system a fault, which for a
// megabyte of text costs about as much as converting it. Only blocks that
// malloc maps on their own ask, so the advice goes when the block does.
constexpr size_t kLargePage = size_t{2} << 20;
constexpr size_t kLargePagesFrom = size_t{32} << 20;

char* Allocate(size_t bytes) {
    char* p = static_cast<char*>(std::malloc(std::max<size_t>(bytes, 1)));
    if (!p)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (bytes >= kLargePagesFrom) {
        // Only the whole large pages inside the block; a refusal changes nothing.
        const auto first =
            (reinterpret_cast<std::uintptr_t>(p) + kLargePage - 1) & ~(kLargePage - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kLargePage - 1);
        if (end > first)
            (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
#endif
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
// and which is cut back to that when the read is done. It takes the lines in
// pieces from ReadTextFileLines, or decoded text in runs of many lines, which
// it splits itself (AppendText).
class ResultLinesReader final : public TextLineSink {
public:
    explicit ResultLinesReader(ResultLines& memo) : memo_(memo), before_(memo.size()) {}
    // Takes the memo back to the lines it had before the read.
    void Undo() {
        memo_.truncate(before_);
        afterCr_ = false;
        lineOpen_ = false;
    }
    void Finish() { memo_.shrinkLast(); }

    void Expect(std::uint64_t fileBytes) override {
        // Each byte of the file gives at most three bytes of UTF-8, and each
        // line end one zero byte; AppendText copies a few bytes past its text.
        start_ = memo_.roomFor(static_cast<size_t>(3 * fileBytes + 1 + kCopyPast), 0).used;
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

    // Decoded text, split into lines as ReadTextFileLines splits them: CR LF,
    // a lone CR and a lone LF each end a line, also where one run of text
    // ends with a CR and the next begins with its LF. The text holds no zero
    // byte, and kCopyPast zero bytes follow it in memory.
#if defined(__SSE2__)
    static constexpr size_t kCopyPast = 16;
#else
    static constexpr size_t kCopyPast = 8;
#endif
    void AppendText(std::string_view text) {
        const char* src = text.data();
        const char* const end = src + text.size();
        if (afterCr_ && src < end) {
            afterCr_ = false;
            if (*src == '\n')
                ++src;
        }
        // Each byte of the text gives at most one in the block, and the copy
        // writes up to kCopyPast past the text: the room a read reserves holds
        // that, unless the file grew while it was read.
        ResultLines::Block* block = &memo_.blocks_.back();
        if (block->capacity - block->used < text.size() + kCopyPast)
            block = &grow(text.size() + kCopyPast);
        char* const data = block->data.get();
        size_t used = block->used;
        while (src < end) {
            const char* const from = src;
            // Copies up to the next byte below 0x0E: a line end, the zero
            // after the text, or (rarely) another control character.
            for (;;) {
                const size_t k = CopyToControl(src, data + used);
                src += k;
                used += k;
                if (k == kCopyPast)
                    continue;
                if (src >= end || *src == '\r' || *src == '\n')
                    break;
                ++src;
                ++used;
            }
            if (src > from)
                lineOpen_ = true;
            if (src >= end)
                break;
            data[used++] = '\0';
            memo_.endLine(*block, start_);
            start_ = used;
            lineOpen_ = false;
            if (*src++ == '\r') {
                if (src == end)
                    afterCr_ = true;
                else if (*src == '\n')
                    ++src;
            }
        }
        block->used = used;
    }
    // The text ended: a line without a line end after it is a line too.
    void EndText() {
        if (lineOpen_)
            EndLine();
        lineOpen_ = false;
    }

private:
    // Copies the kCopyPast bytes at `from` to `to`; returns where the first
    // of them below 0x0E is, or kCopyPast.
    static size_t CopyToControl(const char* from, char* to) {
#if defined(__SSE2__)
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x0D)), bytes);
        const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(low));
        return found ? static_cast<size_t>(std::countr_zero(found)) : kCopyPast;
#else
        std::memcpy(to, from, kCopyPast);
        size_t k = 0;
        while (k < kCopyPast && static_cast<unsigned char>(from[k]) >= 0x0E)
            ++k;
        return k;
#endif
    }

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
    size_t start_ = 0;       // where the line being read starts in the last block
    bool afterCr_ = false;   // the last text ended with a CR: an LF next belongs to it
    bool lineOpen_ = false;  // text has come since the last line end
};

namespace {

// A regular file read in large runs of text: each run is decoded in one call
// and then split, which costs far less than decoding line by line. A run is
// cut after a byte below '0' (a line end, a space, most punctuation): no such
// byte is part of a GBK character (a lead byte, a trail byte or a digit of a
// four-byte form), so text cut after one decodes as it does whole.
class RegularFileReader {
public:
    RegularFileReader(const std::string& path, int fd) : path_(path), fd_(fd) {}

    // Reads the lines into `reader`; false, with nothing read, when the file
    // holds a run of text too long to cut, which the caller then reads line
    // by line.
    bool Read(ResultLinesReader& reader) {
        std::string& utf8 = Utf8Buffer();
        unsigned char* const buf = Buffer();
        offset_ = 0;
        size_t have = 0;
        for (;;) {
            const size_t got = Fill(buf + have, kBuffer - have);
            const unsigned char* zero =
                static_cast<const unsigned char*>(std::memchr(buf + have, 0, got));
            // A zero byte ends the text, and so does the end of the file.
            const bool last = got == 0 || zero;
            const size_t len = zero ? static_cast<size_t>(zero - buf) : have + got;
            size_t cut = len;
            if (!last) {
                while (cut > 0 && buf[cut - 1] >= 0x30)
                    --cut;
                if (cut == 0) {
                    if (len < kBuffer) {
                        have = len;
                        continue;
                    }
                    reader.Undo();
                    return false;
                }
            }
            utf8.clear();
            AppendGbkAsUtf8(std::string_view(reinterpret_cast<const char*>(buf), cut), utf8);
            const size_t decoded = utf8.size();
            utf8.append(ResultLinesReader::kCopyPast, '\0');
            reader.AppendText(std::string_view(utf8.data(), decoded));
            if (last)
                break;
            have = len - cut;
            std::memmove(buf, buf + cut, have);
        }
        reader.EndText();
        return true;
    }

    // The lines of the file as ReadTextFileLines counts them, up to its
    // first zero byte.
    std::uint64_t CountLines() {
        unsigned char* const buf = Buffer();
        offset_ = 0;
        std::uint64_t lines = 0;
        bool afterCr = false;
        bool lineOpen = false;
        for (;;) {
            const size_t got = Fill(buf, kBuffer);
            const void* zero = std::memchr(buf, 0, got);
            const size_t len =
                zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - buf) : got;
            if (len > 0) {
                lines += CountLineEnds(buf, len, afterCr);
                const unsigned char end = buf[len - 1];
                lineOpen = end != '\r' && end != '\n';
            }
            if (got == 0 || zero)
                break;
        }
        return lines + (lineOpen ? 1 : 0);
    }

private:
    static constexpr size_t kBuffer = size_t{1} << 16;

    // The buffers are kept for the thread's next read.
    static unsigned char* Buffer() {
        thread_local const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kBuffer]);
        return buffer.get();
    }
    static std::string& Utf8Buffer() {
        thread_local std::string text;
        return text;
    }

    // The CRs in b[0, n) and the LFs that follow no CR; `afterCr` says whether
    // the byte before b[0] was a CR, and is left saying it of b[n - 1].
    static std::uint64_t CountLineEnds(const unsigned char* b, size_t n, bool& afterCr) {
        std::uint64_t count = 0;
        auto one = [&](unsigned char c) {
            count += c == '\r' || (c == '\n' && !afterCr);
            afterCr = c == '\r';
        };
        if (n == 0)
            return 0;
        one(b[0]);
        size_t i = 1;
#if defined(__SSE2__)
        // Sixteen bytes at a time, each against the byte before it; the counts
        // are kept by byte and added up every 255 rounds.
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        while (n - i >= 16) {
            __m128i sums = _mm_setzero_si128();
            for (int round = 0; round < 255 && n - i >= 16; ++round, i += 16) {
                const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
                const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i - 1));
                const __m128i lone =
                    _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(at, lf));
                sums = _mm_sub_epi8(sums, _mm_or_si128(_mm_cmpeq_epi8(at, cr), lone));
            }
            const __m128i total = _mm_sad_epu8(sums, _mm_setzero_si128());
            count +=
                static_cast<std::uint64_t>(_mm_cvtsi128_si64(total)) +
                static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
        }
        afterCr = b[i - 1] == '\r';
#endif
        for (; i < n; ++i)
            one(b[i]);
        return count;
    }

    size_t Fill(unsigned char* into, size_t room) {
        for (;;) {
            const ssize_t got = pread(fd_, into, room, static_cast<off_t>(offset_));
            if (got >= 0) {
                offset_ += static_cast<std::uint64_t>(got);
                return static_cast<size_t>(got);
            }
            if (errno != EINTR)
                ThrowCannotOpen(path_, errno);
        }
    }

    const std::string& path_;
    int fd_;
    std::uint64_t offset_ = 0;
};

// Reads a regular file into `reader` in long runs. False, with nothing read,
// for anything it leaves to ReadTextFileLines, which words every error and
// refusal: a path that is no regular file or cannot be opened, a file beyond
// the limits, and a file with a run of text too long to cut.
bool ReadRegularFile(const std::string& path, ResultLinesReader& reader, const TextLimits& limits) {
    // A path that is no regular file is not opened here: opening a pipe and
    // closing it again would wake a writer that waits for a reader.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const FdGuard guard(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    const int fd = guard.get();
    if (fd < 0)
        return false;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (size > limits.bytes)
        return false;
    RegularFileReader file(path, fd);
    // Every line takes at least a byte, so only a file with more bytes than
    // the limit of lines can have too many; its lines are counted first.
    if (size > limits.lines && file.CountLines() > limits.lines)
        return false;
    reader.Expect(size);
    return file.Read(reader);
}

}  // namespace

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
        if (!ReadRegularFile(path, reader, kResultFileLimits))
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
