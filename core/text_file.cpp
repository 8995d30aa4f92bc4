#include "core/text_file.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <thread>
#include <utility>

namespace radexo {

namespace {

// Converts one short piece (a character or two) with iconv into `out`, which
// has room for `outRoom` bytes. Returns the bytes written when the whole piece
// converted, or nothing. Code page 936 and GB18030 are stateless; the reset
// after a failure only drops what a piece cut short left pending.
std::optional<size_t> ConvertPiece(iconv_t cd, const char* in, size_t len, char* out,
                                   size_t outRoom) {
    char* src = const_cast<char*>(in);
    size_t srcLeft = len;
    char* dst = out;
    size_t dstLeft = outRoom;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return std::nullopt;
    }
    return outRoom - dstLeft;
}

// An iconv descriptor, closed with its owner.
class Descriptor {
public:
    Descriptor(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " +
                                     to);
        }
    }
    ~Descriptor() { iconv_close(cd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Descriptors for the rare characters the tables below do not hold, one per
// direction and thread, opened on first use.
iconv_t ToGb18030() {
    thread_local Descriptor d("GB18030", "UTF-8");
    return d.get();
}
iconv_t FromGb18030() {
    thread_local Descriptor d("UTF-8", "GB18030");
    return d.get();
}

bool IsAscii(unsigned char c) {
    return c < 0x80;
}

// Where the run of ASCII bytes starting at `i` ends: eight bytes at a time
// while no byte of the eight has its high bit set.
size_t AsciiRunEnd(const unsigned char* s, size_t i, size_t n) {
    while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, s + i, 8);
        if (word & 0x8080808080808080u)
            break;
        i += 8;
    }
    while (i < n && IsAscii(s[i]))
        ++i;
    return i;
}

// Length of the well-formed UTF-8 character at `s` (with `left` bytes to the
// end), or 0 when the bytes there form none (stray continuation, overlong
// form, surrogate, beyond U+10FFFF, cut short).
size_t Utf8CharLength(const unsigned char* s, size_t left) {
    unsigned char c = s[0];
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
    if (left < len)
        return 0;
    if (s[1] < lo || s[1] > hi)
        return 0;
    for (size_t i = 2; i < len; ++i) {
        if (s[i] < 0x80 || s[i] > 0xBF)
            return 0;
    }
    return len;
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

// Closes a descriptor on every way out of a scope.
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
    // Gives the descriptor up: the caller closes it.
    int release() { return std::exchange(fd_, -1); }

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

// A name for a temporary file beside the target: a fixed length, whatever
// the target's name, so a target whose name is as long as the system allows
// can still be saved.
std::string TemporaryName() {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    const std::uint64_t mix = random() ^ (std::uint64_t{counter.fetch_add(1)} << 40) ^
                              static_cast<std::uint64_t>(getpid());
    char name[32];
    std::snprintf(name, sizeof name, ".radexo-%016llx.tmp", static_cast<unsigned long long>(mix));
    return name;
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

// The UTF-8 of one code, or len 0 where the code is no character.
struct Utf8Form {
    char bytes[7];
    unsigned char len;
};

// What a byte and the byte after it decode to, for every pair of bytes: the
// UTF-8 written and how many bytes it takes (0: a lead byte and a digit,
// which may begin a four-byte form; the UTF-8 is then what they are when
// none begins). Bytes that form no character have an
// entry as well, so text full of them decodes at the speed of text without.
struct Step {
    char bytes[6];
    unsigned char len;
    unsigned char advance;
};
static_assert(sizeof(Step) == 8);

// The entry of a byte and the one after it: the two as a little-endian
// number, which one load of both gives.
constexpr unsigned StepIndex(unsigned first, unsigned second) {
    return first | second << 8;
}

// Writes into a string at a cursor, growing the string when the bytes do not
// fit; what lies beyond the cursor is not yet text.
class CursorOut {
public:
    CursorOut(std::string& s, size_t& used) : s_(s), used_(used) {}
    void Put(const char* p, size_t n) {
        if (s_.size() - used_ < n)
            s_.resize(std::max(used_ + n, s_.size() + s_.size() / 2 + 16));
        std::memcpy(s_.data() + used_, p, n);
        used_ += n;
    }
    // With room to spare a form is copied whole, a fixed size, and the bytes
    // beyond its length are written over next.
    void Put(const Utf8Form& form) {
        if (s_.size() - used_ >= sizeof form.bytes) {
            std::memcpy(s_.data() + used_, form.bytes, sizeof form.bytes);
            used_ += form.len;
        } else {
            Put(form.bytes, form.len);
        }
    }

    // Room for `n` bytes at the cursor, to be written directly and then
    // passed with Advance.
    char* Room(size_t n) {
        if (s_.size() - used_ < n)
            s_.resize(std::max(used_ + n, s_.size() + s_.size() / 2 + 16));
        return s_.data() + used_;
    }
    void Advance(size_t n) { used_ += n; }
    void Put(const Step& step) {
        if (s_.size() - used_ >= sizeof step.bytes) {
            std::memcpy(s_.data() + used_, step.bytes, sizeof step.bytes);
            used_ += step.len;
        } else {
            Put(step.bytes, step.len);
        }
    }

private:
    std::string& s_;
    size_t& used_;
};

// Appends to a string through a cursor: the string is grown ahead of the
// writes and cut back to what was written when the writer goes, so the
// string never keeps bytes that were not written.
class StringOut : public CursorOut {
public:
    StringOut(std::string& s, size_t expect) : CursorOut(s, used_), s_(s), used_(s.size()) {
        s_.resize(used_ + expect);
    }
    ~StringOut() { s_.resize(used_); }
    StringOut(const StringOut&) = delete;
    StringOut& operator=(const StringOut&) = delete;

private:
    std::string& s_;
    size_t used_;
};

// iconv's answers for every character of the Basic Multilingual Plane,
// asked once: the code-page form of each (0x80 for the euro sign, two-byte
// codes as lead * 256 + trail), 0 where the code page lacks it. Encoding then
// costs a table look-up per character instead of an iconv call per run.
const std::vector<std::uint16_t>& CodePageOfBmp() {
    static const std::vector<std::uint16_t> codes = [] {
        std::vector<std::uint16_t> t(0x10000, 0);
        Descriptor encode("CP936", "UTF-8");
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
            unsigned char out[8];
            std::optional<size_t> n =
                ConvertPiece(encode.get(), u, len, reinterpret_cast<char*>(out), sizeof out);
            if (n == 1 && out[0] >= 0x80)
                t[cp] = out[0];
            else if (n == 2)
                t[cp] = static_cast<std::uint16_t>((out[0] << 8) | out[1]);
        }
        return t;
    }();
    return codes;
}

// UTF-8 -> code page 936 with GB18030 four-byte forms, written to `out`.
template <class Out>
void EncodeUtf8(const unsigned char* s, size_t n, Out& out) {
    const std::vector<std::uint16_t>* codes = nullptr;
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (IsAscii(c)) {
            size_t j = AsciiRunEnd(s, i + 1, n);
            out.Put(reinterpret_cast<const char*>(s + i), j - i);
            i = j;
            continue;
        }
        // Most Chinese text: a three-byte character outside the ranges where
        // the second byte is restricted.
        if (c >= 0xE1 && c <= 0xEF && c != 0xED && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 &&
            (s[i + 2] & 0xC0) == 0x80) {
            if (!codes)
                codes = &CodePageOfBmp();
            const std::uint16_t code =
                (*codes)[((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu)];
            if (code > 0xFF) {
                const char two[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
                out.Put(two, 2);
                i += 3;
                continue;
            }
        }
        const size_t len = Utf8CharLength(s + i, n - i);
        if (len == 0) {
            out.Put("?", 1);
            ++i;
            continue;
        }
        if (len <= 3) {
            const unsigned cp =
                len == 2 ? ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu)
                         : ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            if (!codes)
                codes = &CodePageOfBmp();
            const std::uint16_t code = (*codes)[cp];
            if (code > 0xFF) {
                const char two[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
                out.Put(two, 2);
                i += len;
                continue;
            }
            if (code != 0) {
                const char one = static_cast<char>(code);
                out.Put(&one, 1);
                i += len;
                continue;
            }
        }
        // The code page lacks the character. GB18030 holds every character;
        // its form is written only when it reads back as the same character:
        // glibc encodes a few characters to two-byte codes that its own
        // decoder then rejects.
        const char* u = reinterpret_cast<const char*>(s + i);
        char form[16];
        char back[16];
        std::optional<size_t> formLen = ConvertPiece(ToGb18030(), u, len, form, sizeof form);
        std::optional<size_t> backLen;
        if (formLen && *formLen > 0)
            backLen = ConvertPiece(FromGb18030(), form, *formLen, back, sizeof back);
        if (backLen == len && std::memcmp(back, u, len) == 0)
            out.Put(form, *formLen);
        else
            out.Put("?", 1);
        i += len;
    }
}

bool IsLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}
bool IsTrailByte(unsigned char c) {
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}
bool IsFourByteForm(const unsigned char* s, size_t left) {
    return left >= 4 && IsLeadByte(s[0]) && s[1] >= 0x30 && s[1] <= 0x39 && IsLeadByte(s[2]) &&
           s[3] >= 0x30 && s[3] <= 0x39;
}

// iconv's answers for every byte from 0x80 and every two-byte code, asked
// once: first as code page 936, then, for the codes the code page lacks (the
// user-defined ones), as GB18030. Decoding then costs a table look-up per
// character, whatever the bytes are.
struct DecodeTables {
    Utf8Form single[0x80];      // a byte 0x80-0xFF on its own
    Utf8Form pair[0x7E][0xC0];  // lead 0x81-0xFE, then a byte 0x40-0xFF
};

const DecodeTables& Decoding() {
    static const std::unique_ptr<const DecodeTables> tables = [] {
        auto t = std::make_unique<DecodeTables>();
        Descriptor codePage("UTF-8", "CP936");
        Descriptor gb18030("UTF-8", "GB18030");
        auto ask = [](iconv_t cd, const char* in, size_t len, Utf8Form& form) {
            std::optional<size_t> n = ConvertPiece(cd, in, len, form.bytes, sizeof form.bytes);
            form.len = n ? static_cast<unsigned char>(*n) : 0;
            return form.len != 0;
        };
        for (unsigned c = 0x80; c <= 0xFF; ++c) {
            const char in = static_cast<char>(c);
            ask(codePage.get(), &in, 1, t->single[c - 0x80]);
        }
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned second = 0x40; second <= 0xFF; ++second) {
                const char in[2] = {static_cast<char>(lead), static_cast<char>(second)};
                Utf8Form& form = t->pair[lead - 0x81][second - 0x40];
                if (!ask(codePage.get(), in, 2, form) &&
                    IsTrailByte(static_cast<unsigned char>(second)))
                    ask(gb18030.get(), in, 2, form);
            }
        }
        return std::unique_ptr<const DecodeTables>(std::move(t));
    }();
    return *tables;
}

const std::vector<Step>& Steps() {
    static const std::vector<Step> steps = [] {
        const DecodeTables& t = Decoding();
        std::vector<Step> v(0x100 * 0x100);
        for (unsigned c = 0; c < 0x80; ++c) {
            for (unsigned next = 0; next <= 0xFF; ++next) {
                Step& step = v[StepIndex(c, next)];
                step.bytes[0] = static_cast<char>(c);
                step.len = 1;
                step.advance = 1;
            }
        }
        for (unsigned c = 0x80; c <= 0xFF; ++c) {
            for (unsigned next = 0; next <= 0xFF; ++next) {
                Step& step = v[StepIndex(c, next)];
                const Utf8Form* form = nullptr;
                const auto lead = static_cast<unsigned char>(c);
                const auto second = static_cast<unsigned char>(next);
                if (IsLeadByte(lead) && next >= 0x40 && t.pair[c - 0x81][next - 0x40].len != 0) {
                    form = &t.pair[c - 0x81][next - 0x40];
                    step.advance = 2;
                } else if (t.single[c - 0x80].len != 0) {
                    form = &t.single[c - 0x80];
                    step.advance = 1;
                } else if (IsLeadByte(lead) && next >= 0x30 && next <= 0x39) {
                    // What it is when no four-byte form begins here.
                    std::memcpy(step.bytes, "\xEF\xBF\xBD", 3);
                    step.len = 3;
                    step.advance = 0;
                } else {
                    std::memcpy(step.bytes, "\xEF\xBF\xBD", 3);
                    step.len = 3;
                    step.advance = IsLeadByte(lead) && IsTrailByte(second) ? 2 : 1;
                }
                if (form) {
                    std::memcpy(step.bytes, form->bytes, std::min<size_t>(form->len, 6));
                    step.len = form->len;
                }
            }
        }
        return v;
    }();
    return steps;
}

// The four-byte forms, counted from 0x81308130 as GB18030 counts them. Those
// up to 0x8431A439 stand for characters of the Basic Multilingual Plane in an
// order only a table gives: iconv's answers for them are asked once, the
// first time a form is met. From 0x90308130 on they count the characters
// from U+10000 in order.
constexpr std::uint32_t kBmpForms = 39420;
constexpr std::uint32_t kFirstSupplementaryForm = 189000;

const std::vector<Utf8Form>& BmpFourByteForms() {
    static const std::vector<Utf8Form> forms = [] {
        std::vector<Utf8Form> v(kBmpForms);
        Descriptor gb18030("UTF-8", "GB18030");
        for (std::uint32_t k = 0; k < kBmpForms; ++k) {
            const char in[4] = {
                static_cast<char>(0x81 + k / 12600), static_cast<char>(0x30 + k / 1260 % 10),
                static_cast<char>(0x81 + k / 10 % 126), static_cast<char>(0x30 + k % 10)};
            std::optional<size_t> n =
                ConvertPiece(gb18030.get(), in, 4, v[k].bytes, sizeof v[k].bytes);
            v[k].len = n ? static_cast<unsigned char>(*n) : 0;
        }
        return v;
    }();
    return forms;
}

// The UTF-8 of the four-byte form at `s` (which IsFourByteForm accepted), or
// len 0 when it stands for no character.
Utf8Form FourByteForm(const unsigned char* s) {
    const std::uint32_t k =
        ((static_cast<std::uint32_t>(s[0] - 0x81) * 10 + (s[1] - 0x30)) * 126 + (s[2] - 0x81)) *
            10 +
        (s[3] - 0x30);
    if (k < kBmpForms)
        return BmpFourByteForms()[k];
    Utf8Form form{};
    if (k < kFirstSupplementaryForm || k - kFirstSupplementaryForm > 0xFFFFF)
        return form;
    const std::uint32_t cp = 0x10000 + (k - kFirstSupplementaryForm);
    form.bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
    form.bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    form.bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    form.bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
    form.len = 4;
    return form;
}

// Writes the UTF-8 of a four-byte form at `s`, which has four bytes at least
// and begins with a lead byte and a digit, and returns its length; 0 when no
// form that stands for a character begins there.
[[gnu::noinline]] size_t PutFourByteForm(const unsigned char* s, char* o) {
    if (!IsFourByteForm(s, 4))
        return 0;
    const Utf8Form form = FourByteForm(s);
    std::memcpy(o, form.bytes, sizeof form.bytes);
    return form.len;
}

// The bytes of a 64-byte block that fall in [lo, lo + width), one bit each,
// the first byte in the lowest bit.
std::uint64_t BytesInRange(const unsigned char* s, unsigned char lo, unsigned char width) {
#if defined(__SSE2__)
    // A range test without unsigned compares: move lo to -128 and compare
    // signed.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - lo));
    const __m128i bound = _mm_set1_epi8(static_cast<char>(0x80 + width));
    std::uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * k));
        const __m128i in = _mm_cmplt_epi8(_mm_add_epi8(x, shift), bound);
        mask |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(in)))
                << (16 * k);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (unsigned k = 0; k < 64; ++k)
        mask |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[k] - lo) < width) << k;
    return mask;
#endif
}

// Where the characters of a block of 64 bytes begin, when its first byte
// begins one. `pairs` has a bit for each byte that would begin a two-byte
// code if a character began there (a lead byte before a trail byte). Within a
// run of such bytes the characters begin at the run's first byte and every
// second byte after it; each takes the byte after it along, the last one the
// byte past the run too. Bit 64 of the answer, which does not fit, is
// `carry`: the byte past the block is the second byte of the block's last
// character.
std::uint64_t CharacterStarts(std::uint64_t pairs, bool& carry) {
    constexpr std::uint64_t kEven = 0x5555555555555555u;
    constexpr std::uint64_t kOdd = ~kEven;
    const std::uint64_t runStarts = pairs & ~(pairs << 1);
    // Adding a run's first bit to it carries past its end and clears it.
    const std::uint64_t fromEven = pairs & ~(pairs + (runStarts & kEven));
    const std::uint64_t fromOdd = pairs & ~fromEven;
    const std::uint64_t seconds =
        ((fromEven | (fromEven << 1)) & kOdd) | ((fromOdd | (fromOdd << 1)) & kEven);
    carry = (fromOdd >> 63) != 0;
    return ~seconds;
}

// Code page 936 (with GB18030 four-byte forms) -> UTF-8, written to `out`.
// Returns how many bytes were decoded: all of them when `final`; otherwise it
// may stop up to three bytes short of the end, where a character may go on in
// bytes not yet given. Line ends and zero bytes are never part of a character,
// so text cut at them decodes as when whole.
template <class Out>
size_t DecodeGbk(const unsigned char* s, size_t n, bool final, Out& out) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    const DecodeTables* t = nullptr;
    const Step* steps = nullptr;
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (IsAscii(c)) {
            size_t j = AsciiRunEnd(s, i + 1, n);
            out.Put(reinterpret_cast<const char*>(s + i), j - i);
            i = j;
            continue;
        }
        if (!t) {
            t = &Decoding();
            steps = Steps().data();
        }
        // Blocks of 64 bytes while more are left than a block reads: where
        // each character begins is worked out for the whole block from bit
        // masks, and then each takes one look-up, whether it is a character
        // or not.
        if (n - i >= 72) {
            const unsigned char* b = s + i;
            const std::uint64_t leads = BytesInRange(b, 0x81, 0x7E);
            const std::uint64_t digits = BytesInRange(b, 0x30, 10);
            const std::uint64_t trails = BytesInRange(b, 0x40, 0xBF) & ~BytesInRange(b, 0x7F, 1);
            auto bit = [&](size_t k, unsigned char lo, unsigned char width) {
                return static_cast<std::uint64_t>(static_cast<unsigned char>(b[k] - lo) < width);
            };
            const std::uint64_t trailNext = (trails >> 1) | (bit(64, 0x40, 0xBF) & (b[64] != 0x7F))
                                                                << 63;
            const std::uint64_t digitNext = (digits >> 1) | bit(64, 0x30, 10) << 63;
            const std::uint64_t leadAfter =
                (leads >> 2) | bit(64, 0x81, 0x7E) << 62 | bit(65, 0x81, 0x7E) << 63;
            const std::uint64_t digitThird = (digits >> 3) | bit(64, 0x30, 10) << 61 |
                                             bit(65, 0x30, 10) << 62 | bit(66, 0x30, 10) << 63;
            bool carry = false;
            const std::uint64_t pairs = leads & trailNext;
            std::uint64_t starts = CharacterStarts(pairs, carry);
            const std::uint64_t fours = leads & digitNext & leadAfter & digitThird;
            size_t took = 64 + carry;
            char* const begin = out.Room(3 * 64 + 8);
            char* o = begin;
            // The whole entry in one move: what lies past the UTF-8 is
            // written over next, or left past the end of the text.
            auto put = [&](unsigned k) {
                const Step& step = steps[StepIndex(b[k], b[k + 1])];
                std::memcpy(o, &step, sizeof step);
                o += step.len;
            };
            if (!pairs && !fours) {
                // Every byte a character of its own, whatever follows it:
                // each takes the entry it has before a zero byte.
                for (unsigned k = 0; k < 64; ++k) {
                    const Step& step = steps[StepIndex(b[k], 0)];
                    std::memcpy(o, &step, sizeof step);
                    o += step.len;
                }
                starts = 0;
            } else if (!(fours & starts)) {
                while (starts) {
                    const unsigned k = static_cast<unsigned>(std::countr_zero(starts));
                    starts &= starts - 1;
                    put(k);
                }
            }
            while (starts) {
                const unsigned k = static_cast<unsigned>(std::countr_zero(starts));
                starts &= starts - 1;
                if ((fours >> k) & 1) {
                    // A four-byte form takes the three bytes after it, which
                    // the masks count as characters of their own: its last
                    // byte is a digit, which begins no two-byte code, so the
                    // characters after it begin where the masks say.
                    if (const size_t len = PutFourByteForm(b + k, o)) {
                        o += len;
                        starts &= ~(std::uint64_t{0xE} << k);
                        took = std::max<size_t>(took, k + 4);
                        continue;
                    }
                }
                put(k);
            }
            out.Advance(static_cast<size_t>(o - begin));
            i += took;
            continue;
        }
        // Mixed text, while eight bytes are left: eight ASCII bytes at a time
        // or one look-up per character, into room taken once per stretch.
        if (n - i > 8) {
            constexpr size_t kStretch = 64;
            const size_t limit = std::min(n - 8, i + kStretch);
            char* const begin = out.Room(3 * (kStretch + 8) + 8);
            char* o = begin;
            while (i < limit) {
                std::uint64_t word;
                std::memcpy(&word, s + i, 8);
                if (!(word & 0x8080808080808080u)) {
                    std::memcpy(o, s + i, 8);
                    o += 8;
                    i += 8;
                    continue;
                }
                // How far to go is found from the bytes themselves, so the
                // next step need not wait for the table. Four bytes are left
                // at least, enough for a four-byte form.
                const unsigned first = s[i];
                const unsigned second = s[i + 1];
                const bool lead = first - 0x81u < 0x7Eu;
                if (lead && second - 0x30u < 10u) [[unlikely]] {
                    if (const size_t len = PutFourByteForm(s + i, o)) {
                        o += len;
                        i += 4;
                        continue;
                    }
                }
                const bool trail = second - 0x40u < 0xBFu && second != 0x7Fu;
                const Step& step = steps[StepIndex(first, second)];
                std::memcpy(o, step.bytes, sizeof step.bytes);
                o += step.len;
                i += 1 + (lead & trail);
            }
            out.Advance(static_cast<size_t>(o - begin));
            continue;
        }
        if (i + 1 < n) {
            // One look-up for the byte and the one after it.
            const Step& step = steps[StepIndex(s[i], s[i + 1])];
            if (step.advance != 0) {
                out.Put(step);
                i += step.advance;
                continue;
            }
        }
        // The last byte given, or a lead byte and a digit.
        const unsigned char lead = s[i];
        if (t->single[lead - 0x80].len != 0) {
            out.Put(t->single[lead - 0x80]);
            ++i;
            continue;
        }
        if (!final && n - i < 4)
            return i;
        if (IsFourByteForm(s + i, n - i)) {
            const Utf8Form form = FourByteForm(s + i);
            if (form.len != 0) {
                out.Put(form);
                i += 4;
                continue;
            }
        }
        // Not a character: a lead byte with a fitting trail byte is one
        // unknown two-byte code, anything else one stray byte.
        out.Put(kReplacement, 3);
        i += i + 1 < n && IsLeadByte(lead) && IsTrailByte(s[i + 1]) ? 2 : 1;
    }
    return i;
}

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
    std::string out;
    AppendUtf8AsGbk(utf8, out);
    return out;
}

void AppendUtf8AsGbk(std::string_view utf8, std::string& out) {
    // Code page text is never longer than its UTF-8 but for the rare
    // characters written in a four-byte form; the writer grows for those.
    GbkWriter writer(out, utf8.size());
    writer.Append(utf8);
}

GbkWriter::GbkWriter(std::string& out, size_t expect) : out_(out), used_(out.size()) {
    out_.resize(used_ + expect);
}

GbkWriter::~GbkWriter() {
    out_.resize(used_);
}

void GbkWriter::clear() {
    used_ = 0;
}

void GbkWriter::Append(std::string_view utf8) {
    CursorOut cursor(out_, used_);
    EncodeUtf8(Bytes(utf8), utf8.size(), cursor);
}

std::string GbkToUtf8(std::string_view gbk) {
    std::string out;
    AppendGbkAsUtf8(gbk, out);
    return out;
}

void AppendGbkAsUtf8(std::string_view gbk, std::string& out) {
    // Chinese text grows by half; bytes that form no character grow up to
    // threefold, which the writer meets by growing geometrically.
    StringOut writer(out, gbk.size() + gbk.size() / 2);
    DecodeGbk(Bytes(gbk), gbk.size(), true, writer);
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

namespace {

// Opens a file for reading; a folder is refused as the system would refuse
// to read it.
int OpenForReading(const std::string& path, struct stat& st) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        ThrowOpen(path, errno);
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        close(fd);
        ThrowOpen(path, error);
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
    if (size > limits.bytes) {
        throw FileError("The file \"" + path + "\" is too large (" + std::to_string(size) +
                        " bytes; at most " + std::to_string(limits.bytes) + ")");
    }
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
                ThrowOpen(path, errno);
        }
    };

    // Every line takes at least a byte, so only a file with more bytes than
    // the limit of lines can have too many; its line ends are counted first.
    if (size > limits.lines) {
        std::uint64_t lines = 0;
        ScanLines(
            fill, [](const unsigned char*, size_t n, bool) { return n; }, [&] { ++lines; });
        if (lines > limits.lines) {
            throw FileError("The file \"" + path + "\" has more than " +
                            std::to_string(limits.lines) + " lines");
        }
        offset = 0;
    }

    sink.Expect(size);
    // Each piece is decoded into a buffer kept from piece to piece, and from
    // read to read (a piece is at most a chunk, three bytes a byte).
    thread_local std::string piece(3 * kScanChunk + 64, '\0');
    size_t used = 0;
    CursorOut out(piece, used);
    ScanLines(
        fill,
        [&](const unsigned char* s, size_t n, bool final) {
            used = 0;
            size_t took = DecodeGbk(s, n, final, out);
            sink.Append(std::string_view(piece.data(), used));
            return took;
        },
        [&] { sink.EndLine(); });
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
    SafeFileWriter file(path);
    file.Write(bytes);
    file.Commit();
}

namespace {

// Fuzz builds write thousands of files a second to scratch folders whose
// durability nobody needs.
#ifdef RADEXO_NO_FSYNC
constexpr bool kSync = false;
#else
constexpr bool kSync = true;
#endif

std::atomic<bool> namedTemporariesOnly{false};
// What every folder sync fails with in tests that play a failing disk; 0 when
// folders are synced.
std::atomic<int> folderSyncFailure{0};

[[noreturn]] void ThrowCreate(const std::string& path, const std::string& reason) {
    throw FileError("Cannot create file \"" + path + "\". " + reason);
}

// The new file took the target's place, but its folder could not be synced:
// until the system writes the folder out, a crash may still bring back the old
// file, or no file at all for a new one.
[[noreturn]] void ThrowNotOnDisk(const std::string& path, int error) {
    throw NotOnDiskError("The new content of file \"" + path +
                    "\" was written and is in place, but may not have reached the disk yet. " +
                    SystemReason(error));
}

// The file a save to `path` replaces: symbolic links are followed to the
// file they name, which need not exist (a plain write through a dangling
// link creates it). `st` gets the file's status and the result says whether
// it exists. A loop of links, or a folder on the way that cannot be searched,
// throws the file error.
bool ResolveTarget(const std::string& path, std::string& target, struct stat& st) {
    // As many links as the system itself follows in one lookup.
    constexpr int kMaxLinks = 40;
    target = path;
    for (int links = 0;; ++links) {
        if (lstat(target.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return false;
            ThrowCreate(path, errno);
        }
        if (!S_ISLNK(st.st_mode))
            return true;
        if (links == kMaxLinks)
            ThrowCreate(path, ELOOP);
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n;
        while ((n = readlink(target.c_str(), link.data(), link.size())) >= 0 &&
               static_cast<size_t>(n) == link.size())
            link.resize(link.size() * 2);
        if (n < 0)
            ThrowCreate(path, errno);
        link.resize(static_cast<size_t>(n));
        if (link.empty())
            ThrowCreate(path, ENOENT);
        // A relative link is read from the folder that holds it.
        if (link[0] != '/') {
            const std::string folder = FolderOf(target);
            link = (folder == "/" ? "/" : folder + "/") + link;
        }
        target = std::move(link);
    }
}

// Whether a plain write could open the existing regular file `target`:
// the replacement by rename needs only the folder's permission, so without
// this a file the user may not write (read-only, someone else's, immutable)
// would be replaced. Opening for writing without truncating changes nothing.
void CheckWritable(const std::string& path, const std::string& target) {
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        ThrowCreate(path, errno);
    close(fd);
}

}  // namespace

namespace {

// One thread for the file work that need not hold up the caller: writing the
// pieces of large saves, releasing replaced files. It is made the first time
// it is needed and kept for the life of the process, and its state is never
// destroyed, so work still under way at exit finds it whole.
class FileWorker {
public:
    // Throws std::system_error when no thread can be had.
    static FileWorker& Get() {
        static FileWorker* worker = Make();
        static pid_t owner = getpid();
        if (getpid() != owner) {
            // A child made by fork: the worker thread stayed with the parent,
            // and the child, which has no other thread yet, gets its own.
            worker = Make();
            owner = getpid();
        }
        return *worker;
    }

    void Post(std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        ready_.notify_one();
    }

private:
    static FileWorker* Make() {
        auto* w = new FileWorker;
        try {
            std::thread([w] { w->Run(); }).detach();
        } catch (...) {
            delete w;
            throw;
        }
        return w;
    }

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ready_.wait(lock, [this] { return !tasks_.empty(); });
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
};

// Closes a descriptor on the file worker, or here when there is none.
void ReleaseInBackground(int fd) {
    try {
        FileWorker::Get().Post([fd] { close(fd); });
    } catch (const std::system_error&) {
        close(fd);
    }
}

}  // namespace

void PreferNamedTemporaryFiles(bool named) {
    namedTemporariesOnly = named;
}

namespace testing {

void FailFolderSyncs(int error) {
    folderSyncFailure = error;
}

}  // namespace testing

// The pieces a writer has handed to the file worker: one at a time, so the
// caller waits only when it has made a piece before the one before it is
// written.
struct SafeFileWriter::Background {
    std::mutex mutex;
    std::condition_variable done;
    bool busy = false;  // a piece is with the worker
    int error = 0;      // the first failure of a write
    std::string spare;  // the room of a written piece, for the caller
    off_t written = 0;  // bytes handed over before the piece with the worker

    // Waits for the piece with the worker; the first failure.
    int Finish() {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return !busy; });
        return error;
    }

    // On the worker.
    void Write(int fd, std::string& piece, off_t at) {
        const bool ok = WriteAll(fd, piece);
        const int failure = ok ? 0 : errno;
#ifdef SYNC_FILE_RANGE_WRITE
        // The disk may start on the piece at once, so the sync at the end
        // waits only for the last of them. A hint: the sync at commit is
        // what makes the file safe.
        if (ok && kSync)
            (void)sync_file_range(fd, at, static_cast<off_t>(piece.size()), SYNC_FILE_RANGE_WRITE);
#endif
        piece.clear();
        // Told under the lock: once the caller sees the piece written it may
        // let this state go at any time.
        std::lock_guard lock(mutex);
        if (failure != 0 && error == 0)
            error = failure;
        if (spare.capacity() < piece.capacity())
            spare.swap(piece);
        busy = false;
        done.notify_all();
    }
};

SafeFileWriter::SafeFileWriter(const std::string& path) : path_(path) {
    if (path.empty())
        ThrowCreate(path, ENOENT);
    struct stat st {};
    const bool exists = ResolveTarget(path, target_, st);
    if (exists) {
        if (S_ISDIR(st.st_mode))
            ThrowCreate(path, EISDIR);
        // A pipe or a device is written to, never replaced by a regular file;
        // whole-file saves are not for them.
        if (!S_ISREG(st.st_mode))
            ThrowCreate(path, "Not a regular file");
        CheckWritable(path, target_);
    }
    name_ = target_.substr(target_.find_last_of('/') + 1);

    // Every name the save makes or replaces is taken in this folder, the one
    // the save started in, whatever becomes of the folder's own name. It is
    // opened for reading so that it can be synced at the end; a folder the
    // user may write but not read still serves to make names in.
    const std::string folder = FolderOf(target_);
    int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folderReadable_ = folderFd >= 0;
    if (!folderReadable_ && errno == EACCES)
        folderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        ThrowCreate(path, errno);
    FdGuard folderGuard(folderFd);
    folder_ = folderFd;

    // An unnamed file in the target's folder: a save cut short (killed, a
    // power cut) leaves nothing behind, as the file gets a name only once it
    // is complete.
    if (!namedTemporariesOnly)
        fd_ = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        // File systems without unnamed files: a hidden temporary name.
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            temporary_ = TemporaryName();
            fd_ =
                openat(folder_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST)
                break;
        }
        if (fd_ < 0) {
            const int error = errno;
            temporary_.clear();
            ThrowCreate(path, error);
        }
    }
    if (exists) {
        // The new file has the owner and group that the process and the
        // folder gave it, which need not be the old file's even when the
        // process owns both: a folder with the set-group-id bit gives new
        // files its own group. The owner first: changing it may clear the
        // set-id bits the mode then restores. Only the owner's privileges may
        // give a file away; the group alone may still be kept.
        struct stat made {};
        if (fstat(fd_, &made) != 0)
            Fail(errno);
        if ((made.st_uid != st.st_uid || made.st_gid != st.st_gid) &&
            fchown(fd_, st.st_uid, st.st_gid) != 0 && made.st_gid != st.st_gid)
            (void)!fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
        if (fchmod(fd_, st.st_mode & 07777) != 0)
            Fail(errno);
    }
    folderGuard.release();
}

SafeFileWriter::~SafeFileWriter() {
    if (background_)
        background_->Finish();
    if (fd_ >= 0)
        close(fd_);
    if (!temporary_.empty())
        unlinkat(folder_, temporary_.c_str(), 0);
    close(folder_);
}

void SafeFileWriter::Fail(int error) {
    if (background_) {
        background_->Finish();
        background_.reset();
    }
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
    ThrowCreate(path_, error);
}

void SafeFileWriter::FinishBackground() {
    if (!background_)
        return;
    const int error = background_->Finish();
    background_.reset();
    if (error != 0)
        Fail(error);
}

void SafeFileWriter::Write(std::string_view bytes) {
    if (fd_ < 0)
        Fail(EBADF);
    FinishBackground();
    if (!WriteAll(fd_, bytes))
        Fail(errno);
}

void SafeFileWriter::WriteLater(std::string& piece) {
    if (fd_ < 0)
        Fail(EBADF);
    if (!background_)
        background_ = std::make_unique<Background>();
    Background& b = *background_;
    if (const int error = b.Finish())
        Fail(error);
    const off_t at = b.written;
    b.written += static_cast<off_t>(piece.size());
    auto task = [&b, fd = fd_, at, bytes = std::move(piece)]() mutable { b.Write(fd, bytes, at); };
    piece.clear();
    {
        std::lock_guard lock(b.mutex);
        piece.swap(b.spare);
        b.busy = true;
    }
    try {
        FileWorker::Get().Post(std::move(task));
    } catch (const std::system_error&) {
        // No thread to be had: written here and now.
        task();
    }
}

void SafeFileWriter::Commit() {
    if (fd_ < 0)
        Fail(EBADF);
    FinishBackground();
    if (kSync && fdatasync(fd_) != 0)
        Fail(errno);
    // The file is closed while nothing has been replaced yet, so that a
    // failure the close reports still leaves the old file. A second
    // descriptor of it stays open until the save is done: an unnamed file is
    // linked through it, and a folder that cannot be read is synced through it.
    const FdGuard file(dup(fd_));
    if (file.get() < 0)
        Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0)
        Fail(errno);
    // The file replaced is released when its last name and its last
    // descriptor go, which for a large file takes as long as writing it: a
    // descriptor kept over the rename moves that work to a thread of its
    // own, and the save is done once the new file is in place.
    FdGuard replaced(
        openat(folder_, name_.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (temporary_.empty()) {
        // The complete unnamed file gets a name beside the target, then takes
        // the target's place at once: a name is left behind only by a save
        // cut short between the two. Linking through /proc needs no
        // privilege; AT_EMPTY_PATH serves where /proc is not mounted.
        const std::string self = "/proc/self/fd/" + std::to_string(file.get());
        for (int attempt = 0; attempt < 100 && temporary_.empty(); ++attempt) {
            std::string name = TemporaryName();
            int linked = linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno == ENOENT)
                linked = linkat(file.get(), "", folder_, name.c_str(), AT_EMPTY_PATH);
            if (linked == 0)
                temporary_ = std::move(name);
            else if (errno != EEXIST)
                Fail(errno);
        }
        if (temporary_.empty())
            Fail(EEXIST);
    }
    if (renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0)
        Fail(errno);
    temporary_.clear();
    if (replaced.get() >= 0)
        ReleaseInBackground(replaced.release());
    // The new name is durable only once the folder itself is synced. A
    // folder the user may not read is synced with the whole file system.
    int error = folderSyncFailure;
    if (error == 0 && kSync && (folderReadable_ ? fsync(folder_) : syncfs(file.get())) != 0)
        error = errno;
    if (error != 0)
        ThrowNotOnDisk(path_, error);
}

}  // namespace radexo
