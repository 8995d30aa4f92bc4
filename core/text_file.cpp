#include "core/text_file.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

namespace radexo {

namespace {

// One iconv descriptor per direction and thread, opened on first use. Code
// page 936 and GB18030 are stateless, so a descriptor needs no reset between
// calls.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " +
                                     to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts from `in` onwards, appending to `out`, until the input ends or
    // a sequence cannot be converted. Returns the number of input bytes used.
    size_t Convert(const char* in, size_t inLeft, std::string& out) {
        const char* start = in;
        char* src = const_cast<char*>(in);
        while (inLeft > 0) {
            size_t oldSize = out.size();
            size_t room = inLeft + inLeft / 2 + 16;
            out.resize(oldSize + room);
            char* dst = out.data() + oldSize;
            size_t dstLeft = room;
            size_t rc = iconv(cd_, &src, &inLeft, &dst, &dstLeft);
            out.resize(oldSize + (room - dstLeft));
            if (rc == static_cast<size_t>(-1) && errno != E2BIG)
                break;
        }
        return static_cast<size_t>(src - start);
    }

private:
    iconv_t cd_;
};

Converter& FromCodePage() {
    thread_local Converter c("UTF-8", "CP936");
    return c;
}
Converter& ToGb18030() {
    thread_local Converter c("GB18030", "UTF-8");
    return c;
}
Converter& FromGb18030() {
    thread_local Converter c("UTF-8", "GB18030");
    return c;
}

bool IsAscii(unsigned char c) {
    return c < 0x80;
}

// Length of the well-formed UTF-8 character at the start of `s`, or 0 when
// the bytes there form none (stray continuation, overlong form, surrogate,
// beyond U+10FFFF, cut short).
size_t Utf8CharLength(std::string_view s) {
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0;
        if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < len)
        return 0;
    if (b(1) < lo || b(1) > hi)
        return 0;
    for (size_t i = 2; i < len; ++i) {
        if (b(i) < 0x80 || b(i) > 0xBF)
            return 0;
    }
    return len;
}

bool IsLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}
bool IsTrailByte(unsigned char c) {
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}
bool IsFourByteForm(std::string_view s) {
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    return s.size() >= 4 && IsLeadByte(b(0)) && b(1) >= 0x30 && b(1) <= 0x39 && IsLeadByte(b(2)) &&
           b(3) >= 0x30 && b(3) <= 0x39;
}

std::string SystemReason(int error) {
    return std::strerror(error);
}

[[noreturn]] void ThrowCreate(const std::string& path, int error) {
    throw FileError("Cannot create file \"" + path + "\". " + SystemReason(error));
}
[[noreturn]] void ThrowOpen(const std::string& path, int error) {
    throw FileError("Cannot open file \"" + path + "\". " + SystemReason(error));
}

// Closes a descriptor on every way out of a scope unless released.
class FdGuard {
public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard() {
        if (fd_ >= 0)
            close(fd_);
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return fd_; }
    // Closes now and reports close's own failure (errno set).
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string TemporaryNameBeside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    std::string folder = FolderOf(target);
    size_t slash = target.find_last_of('/');
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string name = "." + base + ".tmp" + std::to_string(getpid()) + "-" +
                       std::to_string(counter.fetch_add(1)) + "-" +
                       std::to_string(random() % 1000000);
    return slash == std::string::npos ? name : folder + "/" + name;
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Files that are not regular (devices, pipes) may never end; a read stops
// with an error once this much has come.
constexpr size_t kMaxIrregularRead = size_t{256} << 20;

// iconv's answers for every character of the Basic Multilingual Plane,
// asked once: the code-page form of each (0x80 for the euro sign, two-byte
// codes as lead * 256 + trail), 0 where the code page lacks it. Encoding then
// costs a table look-up per character instead of an iconv call per run.
const std::vector<std::uint16_t>& CodePageOfBmp() {
    static const std::vector<std::uint16_t> codes = [] {
        std::vector<std::uint16_t> t(0x10000, 0);
        Converter encode("CP936", "UTF-8");
        std::string out;
        for (unsigned cp = 0x80; cp <= 0xFFFF; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF)
                continue;
            char u[3];
            size_t len;
            if (cp < 0x800) {
                u[0] = static_cast<char>(0xC0 | (cp >> 6));
                u[1] = static_cast<char>(0x80 | (cp & 0x3F));
                len = 2;
            } else {
                u[0] = static_cast<char>(0xE0 | (cp >> 12));
                u[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                u[2] = static_cast<char>(0x80 | (cp & 0x3F));
                len = 3;
            }
            out.clear();
            if (encode.Convert(u, len, out) != len)
                continue;
            if (out.size() == 1 && static_cast<unsigned char>(out[0]) >= 0x80) {
                t[cp] = static_cast<unsigned char>(out[0]);
            } else if (out.size() == 2) {
                t[cp] = static_cast<std::uint16_t>((static_cast<unsigned char>(out[0]) << 8) |
                                                   static_cast<unsigned char>(out[1]));
            }
        }
        return t;
    }();
    return codes;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    AppendUtf8AsGbk(utf8, out);
    return out;
}

void AppendUtf8AsGbk(std::string_view utf8, std::string& out) {
    const std::vector<std::uint16_t>& codes = CodePageOfBmp();
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (IsAscii(c)) {
            size_t j = i + 1;
            while (j < n && IsAscii(static_cast<unsigned char>(utf8[j])))
                ++j;
            out.append(utf8.data() + i, j - i);
            i = j;
            continue;
        }
        size_t len = Utf8CharLength(utf8.substr(i));
        if (len == 0) {
            out += '?';
            ++i;
            continue;
        }
        if (len <= 3) {
            auto b = [&](size_t k) { return static_cast<unsigned>(utf8[i + k]) & 0x3Fu; };
            unsigned cp =
                len == 2 ? ((c & 0x1Fu) << 6) | b(1) : ((c & 0x0Fu) << 12) | (b(1) << 6) | b(2);
            std::uint16_t code = codes[cp];
            if (code > 0xFF) {
                out += static_cast<char>(code >> 8);
                out += static_cast<char>(code & 0xFF);
                i += len;
                continue;
            }
            if (code != 0) {
                out += static_cast<char>(code);
                i += len;
                continue;
            }
        }
        // The code page lacks the character. GB18030 holds every character;
        // its form is written only when it reads back as the same character:
        // glibc encodes a few characters to two-byte codes that its own
        // decoder then rejects.
        std::string form;
        std::string back;
        if (ToGb18030().Convert(utf8.data() + i, len, form) == len && !form.empty() &&
            FromGb18030().Convert(form.data(), form.size(), back) == form.size() &&
            back == utf8.substr(i, len)) {
            out += form;
        } else {
            out += '?';
        }
        i += len;
    }
}

std::string GbkToUtf8(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size() + gbk.size() / 2);
    AppendGbkAsUtf8(gbk, out);
    return out;
}

void AppendGbkAsUtf8(std::string_view gbk, std::string& out) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    size_t i = 0;
    const size_t n = gbk.size();
    while (i < n) {
        if (IsAscii(static_cast<unsigned char>(gbk[i]))) {
            size_t j = i + 1;
            while (j < n && IsAscii(static_cast<unsigned char>(gbk[j])))
                ++j;
            out.append(gbk.data() + i, j - i);
            i = j;
            continue;
        }
        // Trail bytes may be ASCII letters, so the run handed to iconv goes on
        // to the next byte that can end no character: one below 0x40.
        size_t j = i + 1;
        while (j < n && static_cast<unsigned char>(gbk[j]) >= 0x40)
            ++j;
        i += FromCodePage().Convert(gbk.data() + i, j - i, out);
        if (i == j)
            continue;
        // The code page lacks the code: the four-byte forms and the
        // user-defined two-byte codes are read as GB18030.
        std::string_view rest = gbk.substr(i);
        size_t form = IsFourByteForm(rest) ? 4
                      : rest.size() >= 2 && IsLeadByte(static_cast<unsigned char>(rest[0])) &&
                              IsTrailByte(static_cast<unsigned char>(rest[1]))
                          ? 2
                          : 0;
        if (form != 0) {
            std::string decoded;
            if (FromGb18030().Convert(rest.data(), form, decoded) == form) {
                out += decoded;
                i += form;
                continue;
            }
        }
        // Not a character: a lead byte with a fitting trail byte is one
        // unknown two-byte code, anything else one stray byte.
        out += kReplacement;
        auto c0 = static_cast<unsigned char>(rest[0]);
        i += rest.size() >= 2 && IsLeadByte(c0) && IsTrailByte(static_cast<unsigned char>(rest[1]))
                 ? 2
                 : 1;
    }
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    size_t zero = text.find('\0');
    if (zero != std::string_view::npos)
        text = text.substr(0, zero);
    std::vector<std::string> lines;
    size_t start = 0;
    const size_t n = text.size();
    while (start < n) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < n && text[start] == '\n')
            ++start;
    }
    return lines;
}

std::string ReadWholeFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        ThrowOpen(path, errno);
    FdGuard guard(fd);
    struct stat st {};
    if (fstat(fd, &st) != 0)
        ThrowOpen(path, errno);
    if (S_ISDIR(st.st_mode))
        ThrowOpen(path, EISDIR);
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
            ThrowOpen(path, errno);
        }
        if (got == 0)
            break;
        if (!direct) {
            if (!regular && filled + static_cast<size_t>(got) > kMaxIrregularRead) {
                ThrowOpen(path, EFBIG);
            }
            bytes.resize(filled);
            bytes.append(chunk, static_cast<size_t>(got));
        }
        filled += static_cast<size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
    if (path.empty())
        ThrowCreate(path, ENOENT);
    // Saving through a symbolic link replaces the file it points to, not the link.
    std::string target = path;
    struct stat st {};
    bool exists = false;
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            char* real = realpath(path.c_str(), nullptr);
            if (real) {
                target = real;
                std::free(real);
            }
        }
        if (stat(target.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                ThrowCreate(path, EISDIR);
            exists = true;
        }
    }

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryNameBeside(target);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        ThrowCreate(path, errno);
    FdGuard guard(fd);

    auto fail = [&](int error) {
        guard.Close();
        unlink(temporary.c_str());
        ThrowCreate(path, error);
    };
    if (exists && fchmod(fd, st.st_mode & 07777) != 0)
        fail(errno);
    if (!WriteAll(fd, bytes))
        fail(errno);
    if (fdatasync(fd) != 0)
        fail(errno);
    if (!guard.Close()) {
        int error = errno;
        unlink(temporary.c_str());
        ThrowCreate(path, error);
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        int error = errno;
        unlink(temporary.c_str());
        ThrowCreate(path, error);
    }
    // The new name is durable only once the folder itself is synced. The
    // content is already in place, so a folder that cannot be synced is no
    // failure of the save.
    int dir = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

}  // namespace radexo
