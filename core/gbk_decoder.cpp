#include "core/gbk_codec.h"

#include <iconv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/byte_text.h"
#include "core/gbk_detail.h"

namespace radexo {

using namespace gbk_detail;

namespace {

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
                // Only a lead byte before a trail byte makes a two-byte code,
                // as the decoder steps through the text: any other byte reads
                // the same whatever follows it, so the decoder may look it up
                // before a zero byte instead.
                if (IsLeadByte(lead) && IsTrailByte(second) &&
                    t.pair[c - 0x81][next - 0x40].len != 0) {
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

// The number of the four-byte form at `s` (which IsFourByteForm accepted).
std::uint32_t FourByteNumber(const unsigned char* s) {
    return ((static_cast<std::uint32_t>(s[0] - 0x81) * 10 + (s[1] - 0x30)) * 126 + (s[2] - 0x81)) *
               10 +
           (s[3] - 0x30);
}

// The UTF-8 of a character beyond the Basic Multilingual Plane: four bytes,
// the first in the lowest byte of the number.
std::uint32_t SupplementaryUtf8(std::uint32_t cp) {
    std::uint32_t bytes = (0xF0 | (cp >> 18)) | (0x80 | ((cp >> 12) & 0x3F)) << 8 |
                          (0x80 | ((cp >> 6) & 0x3F)) << 16 | (0x80 | (cp & 0x3F)) << 24;
    if constexpr (std::endian::native == std::endian::big)
        bytes = __builtin_bswap32(bytes);
    return bytes;
}

// Whether the four-byte form numbered `k` counts a character from U+10000.
bool IsSupplementaryForm(std::uint32_t k) {
    return k >= kFirstSupplementaryForm && k - kFirstSupplementaryForm <= 0xFFFFF;
}

// The UTF-8 of the four-byte form at `s` (which IsFourByteForm accepted), or
// len 0 when it stands for no character.
Utf8Form FourByteForm(const unsigned char* s) {
    const std::uint32_t k = FourByteNumber(s);
    if (k < kBmpForms)
        return BmpFourByteForms()[k];
    Utf8Form form{};
    if (!IsSupplementaryForm(k))
        return form;
    const std::uint32_t bytes = SupplementaryUtf8(0x10000 + (k - kFirstSupplementaryForm));
    std::memcpy(form.bytes, &bytes, 4);
    form.len = 4;
    return form;
}

// Writes the UTF-8 of a four-byte form at `s`, which has four bytes at least
// and begins with a lead byte and a digit, and returns its length; 0 when no
// form that stands for a character begins there. What it writes goes out in
// one move (not built byte by byte first, which the move would wait on).
[[gnu::noinline]] size_t PutFourByteForm(const unsigned char* s, char* o) {
    if (!IsFourByteForm(s, 4))
        return 0;
    const std::uint32_t k = FourByteNumber(s);
    if (k < kBmpForms) {
        const Utf8Form& form = BmpFourByteForms()[k];
        std::memcpy(o, form.bytes, sizeof form.bytes);
        return form.len;
    }
    if (!IsSupplementaryForm(k))
        return 0;
    const std::uint32_t bytes = SupplementaryUtf8(0x10000 + (k - kFirstSupplementaryForm));
    std::memcpy(o, &bytes, 4);
    return 4;
}

// What a block of 64 bytes holds, one bit for each byte, the first byte in
// the lowest bit: the lead bytes, the digits, and the bytes that would begin
// a two-byte code if a character began there (a lead byte before a trail
// byte, which looks at the byte past the block too). `entries` gets the
// entry in the step table of a character that begins at each byte: with the
// byte after it where the two would begin a two-byte code, else with a zero
// byte after it (a byte that begins no two-byte code reads the same whatever
// follows it).
struct BlockBytes {
    std::uint64_t leads;
    std::uint64_t digits;
    std::uint64_t pairs;
};

bool InRange(unsigned char c, unsigned char lo, unsigned char width) {
    return static_cast<unsigned char>(c - lo) < width;
}

[[gnu::always_inline]] inline BlockBytes ScanBlock(const unsigned char* b, std::uint16_t* entries) {
    BlockBytes found{0, 0, 0};
#if defined(__SSE2__)
    // Range tests without unsigned compares: each range is moved to start at
    // -128 and compared signed.
    auto in = [](__m128i x, unsigned char lo, unsigned char width) {
        return _mm_cmplt_epi8(_mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(0x80 - lo))),
                              _mm_set1_epi8(static_cast<char>(0x80 + width)));
    };
    auto bits = [](__m128i in, int k) {
        return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(in)))
               << (16 * k);
    };
    for (int k = 0; k < 4; ++k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * k));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * k + 1));
        const __m128i leads = in(x, 0x81, 0x7E);
        const __m128i trailNext =
            _mm_andnot_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8(0x7F)), in(next, 0x40, 0xBF));
        const __m128i pairs = _mm_and_si128(leads, trailNext);
        // Each byte beside the one after it: the entries' numbers, as
        // StepIndex makes them (SSE2 machines store numbers little-endian).
        const __m128i seconds = _mm_and_si128(next, pairs);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(entries + 16 * k),
                         _mm_unpacklo_epi8(x, seconds));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(entries + 16 * k + 8),
                         _mm_unpackhi_epi8(x, seconds));
        found.leads |= bits(leads, k);
        found.digits |= bits(in(x, 0x30, 10), k);
        found.pairs |= bits(pairs, k);
    }
#else
    for (unsigned k = 0; k < 64; ++k) {
        const bool lead = InRange(b[k], 0x81, 0x7E);
        const bool pair = lead && InRange(b[k + 1], 0x40, 0xBF) && b[k + 1] != 0x7F;
        entries[k] = static_cast<std::uint16_t>(StepIndex(b[k], pair ? b[k + 1] : 0));
        found.leads |= static_cast<std::uint64_t>(lead) << k;
        found.digits |= static_cast<std::uint64_t>(InRange(b[k], 0x30, 10)) << k;
        found.pairs |= static_cast<std::uint64_t>(pair) << k;
    }
#endif
    return found;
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
        if (bytes::IsAscii(c)) {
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
            std::uint16_t entries[64];
            const auto [leads, digits, pairs] = ScanBlock(b, entries);
            auto bit = [&](size_t k, unsigned char lo, unsigned char width) {
                return static_cast<std::uint64_t>(InRange(b[k], lo, width));
            };
            const std::uint64_t digitNext = (digits >> 1) | bit(64, 0x30, 10) << 63;
            const std::uint64_t leadAfter =
                (leads >> 2) | bit(64, 0x81, 0x7E) << 62 | bit(65, 0x81, 0x7E) << 63;
            const std::uint64_t digitThird = (digits >> 3) | bit(64, 0x30, 10) << 61 |
                                             bit(65, 0x30, 10) << 62 | bit(66, 0x30, 10) << 63;
            bool carry = false;
            std::uint64_t starts = CharacterStarts(pairs, carry);
            const std::uint64_t fours = leads & digitNext & leadAfter & digitThird;
            size_t took = 64 + carry;
            char* const begin = out.Room(3 * 64 + 8);
            char* o = begin;
            // The whole entry in one move: what lies past the UTF-8 is
            // written over next, or left past the end of the text. A byte
            // that begins no two-byte code reads the same whatever follows
            // it, and takes the entry it has before a zero byte: those lie
            // together at the start of the table, where bytes that form no
            // character find them in the cache instead of all over it.
            auto put = [&](unsigned k) {
                const Step& step = steps[entries[k]];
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
            }
            // The characters before the first possible four-byte form left,
            // in one run; then the form, or the character its first byte is
            // without it.
            while (starts) {
                const std::uint64_t four = fours & starts;
                std::uint64_t run = starts & ((four & (0 - four)) - 1);
                starts ^= run;
                while (run) {
                    const unsigned k = static_cast<unsigned>(std::countr_zero(run));
                    run &= run - 1;
                    put(k);
                }
                if (!starts)
                    break;
                const unsigned k = static_cast<unsigned>(std::countr_zero(starts));
                starts &= starts - 1;
                // A four-byte form takes the three bytes after it, which the
                // masks count as characters of their own: its last byte is a
                // digit, which begins no two-byte code, so the characters
                // after it begin where the masks say.
                if (const size_t len = PutFourByteForm(b + k, o)) {
                    o += len;
                    starts &= ~(std::uint64_t{0xE} << k);
                    took = std::max<size_t>(took, k + 4);
                    continue;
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
                // As in blocks: a byte that begins no two-byte code takes the
                // entry it has before a zero byte.
                const unsigned pair = lead & trail;
                const Step& step = steps[StepIndex(first, second & (0u - pair))];
                std::memcpy(o, step.bytes, sizeof step.bytes);
                o += step.len;
                i += 1 + pair;
            }
            out.Advance(static_cast<size_t>(o - begin));
            continue;
        }
        if (i + 1 < n) {
            // One look-up for the byte and the one after it.
            const Step& step = steps[StepIndex(s[i], s[i + 1])];
            if (step.advance != 0) {
                out.PutForm(step);
                i += step.advance;
                continue;
            }
        }
        // The last byte given, or a lead byte and a digit.
        const unsigned char lead = s[i];
        if (t->single[lead - 0x80].len != 0) {
            out.PutForm(t->single[lead - 0x80]);
            ++i;
            continue;
        }
        if (!final && n - i < 4)
            return i;
        if (IsFourByteForm(s + i, n - i)) {
            const Utf8Form form = FourByteForm(s + i);
            if (form.len != 0) {
                out.PutForm(form);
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

}  // namespace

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

size_t DecodeGbkPiece(std::string_view gbk, bool final, std::string& out, size_t& used) {
    CursorOut cursor(out, used);
    return DecodeGbk(Bytes(gbk), gbk.size(), final, cursor);
}

}  // namespace radexo
