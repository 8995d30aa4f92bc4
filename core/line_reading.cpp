#include "core/line_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/byte_text.h"
#include "core/fd_guard.h"
#include "core/file_errors.h"
#include "core/gbk_codec.h"

namespace radexo {

std::vector<std::string> SplitTextLines(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = bytes::FindLineEnd(text, start);
        lines.emplace_back(text.substr(start, end - start));
        start = bytes::SkipLineEnd(text, end);
    }
    return lines;
}

namespace {

// Files that are not regular (devices, pipes) may never end; a read stops
// with an error once this much has come.
constexpr size_t kMaxIrregularRead = size_t{256} << 20;

// Opens a file for reading; a folder is refused as the system would refuse
// to read it.
int OpenForReading(const std::string& path, struct stat& st) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        ThrowCannotOpen(path, errno);
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        close(fd);
        ThrowCannotOpen(path, error);
    }
    return fd;
}

std::string ReadAll(int fd, const struct stat& st, const std::string& path) {
    const bool regular = S_ISREG(st.st_mode);
    std::string bytes;
    if (regular && st.st_size > 0)
        bytes.resize(static_cast<size_t>(st.st_size));
    size_t filled = 0;
    // First into the space sized from the file's length, then through a small
    // buffer, so a file read whole costs no second allocation of its size.
    char chunk[1 << 14];
    for (;;) {
        bool direct = filled < bytes.size();
        char* into = direct ? bytes.data() + filled : chunk;
        size_t want = direct ? bytes.size() - filled : sizeof chunk;
        ssize_t got = read(fd, into, want);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN)
                break;  // a pipe with nothing more to give
            ThrowCannotOpen(path, errno);
        }
        if (got == 0)
            break;
        if (!direct) {
            if (!regular && filled + static_cast<size_t>(got) > kMaxIrregularRead) {
                ThrowCannotOpen(path, EFBIG);
            }
            bytes.resize(filled);
            bytes.append(chunk, static_cast<size_t>(got));
        }
        filled += static_cast<size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

constexpr size_t kScanChunk = size_t{1} << 16;

// Scans text in chunks from `fill` (which returns 0 at the end) and splits it
// into lines as SplitTextLines does. Each run of bytes between line ends goes
// to `segment`(bytes, count, final), which returns how many it took: all when
// `final`, else perhaps a few less, the start of a character cut by the chunk
// end, which are then handed on again with the next chunk. Each line end
// calls `endLine`.
template <class Fill, class Segment, class EndLine>
void ScanLines(Fill&& fill, Segment&& segment, EndLine&& endLine) {
    constexpr size_t kUnknown = SIZE_MAX;
    // One buffer for each thread, kept from read to read: many small files
    // read one after another cost no allocation each.
    thread_local const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kScanChunk + 8]);
    unsigned char* buf = buffer.get();
    size_t have = 0;        // bytes carried over from the chunk before
    bool afterCr = false;   // a CR ended the last line: an LF right after belongs to it
    bool lineOpen = false;  // bytes have come since the last line end
    for (bool end = false, zero = false; !end && !zero;) {
        const size_t got = fill(buf + have, kScanChunk);
        end = got == 0;
        const size_t len = have + got;
        size_t cr = kUnknown, lf = kUnknown, nul = kUnknown;
        size_t pos = 0;
        // Each kind of stop byte is searched for once per chunk position, so
        // the scan stays linear however the line ends are mixed.
        auto next = [&](size_t& at, int c) {
            if (at == kUnknown || at < pos) {
                const void* p = std::memchr(buf + pos, c, len - pos);
                at = p ? static_cast<size_t>(static_cast<const unsigned char*>(p) - buf) : len;
            }
            return at;
        };
        while (pos < len) {
            if (afterCr) {
                afterCr = false;
                if (buf[pos] == '\n') {
                    ++pos;
                    continue;
                }
            }
            const size_t stop = std::min({next(cr, '\r'), next(lf, '\n'), next(nul, '\0')});
            if (stop > pos) {
                lineOpen = true;
                pos += segment(buf + pos, stop - pos, stop < len || end);
                if (pos < stop)
                    break;
            }
            if (stop == len)
                break;
            if (buf[stop] == '\0') {
                zero = true;
                break;
            }
            endLine();
            lineOpen = false;
            afterCr = buf[stop] == '\r';
            pos = stop + 1;
        }
        have = len - pos;
        std::memmove(buf, buf + pos, have);
    }
    if (lineOpen)
        endLine();
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
    struct stat st {};
    FdGuard guard(OpenForReading(path, st));
    return ReadAll(guard.get(), st, path);
}

FileBytes ReadWholeFileBytes(const std::string& path) {
    struct stat st {};
    FdGuard guard(OpenForReading(path, st));
    FileBytes bytes;
    if (!S_ISREG(st.st_mode) || st.st_size <= 0) {
        // Read as the string reader does, then moved across.
        const std::string whole = ReadAll(guard.get(), st, path);
        bytes.data_.reset(new char[whole.size()]);
        std::memcpy(bytes.data_.get(), whole.data(), whole.size());
        bytes.size_ = whole.size();
        return bytes;
    }
    size_t room = static_cast<size_t>(st.st_size);
    bytes.data_.reset(new char[room]);  // not cleared: the reads fill it
    for (;;) {
        if (bytes.size_ == room) {
            // A file that grew while it was read: twice the room, and on.
            char probe;
            const ssize_t got = read(guard.get(), &probe, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                ThrowCannotOpen(path, errno);
            if (got == 0)
                break;
            std::unique_ptr<char[]> more(new char[room * 2]);
            std::memcpy(more.get(), bytes.data_.get(), room);
            bytes.data_ = std::move(more);
            room *= 2;
            bytes.data_[bytes.size_++] = probe;
            continue;
        }
        const ssize_t got = read(guard.get(), bytes.data_.get() + bytes.size_, room - bytes.size_);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowCannotOpen(path, errno);
        }
        if (got == 0)
            break;
        bytes.size_ += static_cast<size_t>(got);
    }
    return bytes;
}

void ReadTextFileLines(const std::string& path, TextLineSink& sink, const TextLimits& limits) {
    struct stat st {};
    FdGuard guard(OpenForReading(path, st));
    // A regular file is read through the small buffer. Anything else (a pipe,
    // a device) can be read only once, and is read whole first.
    std::string whole;
    const bool regular = S_ISREG(st.st_mode);
    if (!regular)
        whole = ReadAll(guard.get(), st, path);
    const std::uint64_t size = regular ? static_cast<std::uint64_t>(st.st_size) : whole.size();
    if (size > limits.bytes)
        ThrowTooLarge(path, size, limits.bytes);
    std::uint64_t offset = 0;
    auto fill = [&](unsigned char* into, size_t room) -> size_t {
        if (!regular) {
            size_t n = std::min<size_t>(room, whole.size() - offset);
            std::memcpy(into, whole.data() + offset, n);
            offset += n;
            return n;
        }
        for (;;) {
            ssize_t got = pread(guard.get(), into, room, static_cast<off_t>(offset));
            if (got >= 0) {
                offset += static_cast<std::uint64_t>(got);
                return static_cast<size_t>(got);
            }
            if (errno != EINTR)
                ThrowCannotOpen(path, errno);
        }
    };

    // Every line takes at least a byte, so only a file with more bytes than
    // the limit of lines can have too many; its line ends are counted first.
    if (size > limits.lines) {
        std::uint64_t lines = 0;
        ScanLines(
            fill, [](const unsigned char*, size_t n, bool) { return n; }, [&] { ++lines; });
        if (lines > limits.lines)
            ThrowTooManyLines(path, limits.lines);
        offset = 0;
    }

    sink.Expect(size);
    // Each piece is decoded into a buffer kept from piece to piece, and from
    // read to read (a piece is at most a chunk, three bytes a byte).
    thread_local std::string piece(3 * kScanChunk + 64, '\0');
    ScanLines(
        fill,
        [&](const unsigned char* s, size_t n, bool final) {
            size_t used = 0;
            const size_t took = DecodeGbkPiece(
                std::string_view(reinterpret_cast<const char*>(s), n), final, piece, used);
            sink.Append(std::string_view(piece.data(), used));
            return took;
        },
        [&] { sink.EndLine(); });
}

}  // namespace radexo
