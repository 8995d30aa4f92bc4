// An independent check of a root approximation block: every line is parsed
// back into its printed numbers, and each statement is checked on those
// numbers with exact arithmetic of its own (whole numbers in base 10^18), not
// with the program's rules:
// - each printed power is the candidate's power rounded to 15 significant
//   digits, a 16th digit of 5 or more rounding up;
// - each relation between a printed power and the printed radicand holds;
// - each conclusion "lo<x<hi" (or "-lo>x>-hi") holds of the real root of the
//   printed radicand with the printed index, names the line's candidates and
//   never two equal ones;
// - the last line of a half names the candidates of its last step.
// Powers with a fractional index p/q are compared through whole powers:
// a^(p/q) < y exactly when a^p < y^q (a, y > 0, p > 0). A negative radicand's
// lines write (-a)^n as -(a^n), and are checked as such.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace radexo::checker {

// A whole number >= 0 in base 10^18, lowest limb first.
class Whole {
public:
    static constexpr std::uint64_t kBase = 1000000000000000000ULL;
    Whole() = default;
    explicit Whole(std::uint64_t v) {
        if (v >= kBase) {
            limbs.push_back(v % kBase);
            limbs.push_back(v / kBase);
        } else if (v > 0) {
            limbs.push_back(v);
        }
    }
    static Whole Digits(std::string_view s) {
        Whole w;
        std::size_t end = s.size();
        while (end > 0) {
            const std::size_t begin = end > 18 ? end - 18 : 0;
            std::uint64_t limb = 0;
            for (std::size_t i = begin; i < end; ++i)
                limb = limb * 10 + static_cast<std::uint64_t>(s[i] - '0');
            w.limbs.push_back(limb);
            end = begin;
        }
        w.Trim();
        return w;
    }
    friend Whole operator*(const Whole& a, const Whole& b) {
        Whole r;
        if (a.limbs.empty() || b.limbs.empty())
            return r;
        r.limbs.assign(a.limbs.size() + b.limbs.size(), 0);
        for (std::size_t i = 0; i < a.limbs.size(); ++i) {
            unsigned __int128 carry = 0;
            for (std::size_t j = 0; j < b.limbs.size(); ++j) {
                unsigned __int128 cur = static_cast<unsigned __int128>(a.limbs[i]) * b.limbs[j] +
                                        r.limbs[i + j] + carry;
                r.limbs[i + j] = static_cast<std::uint64_t>(cur % kBase);
                carry = cur / kBase;
            }
            std::size_t k = i + b.limbs.size();
            while (carry > 0) {
                unsigned __int128 cur = r.limbs[k] + carry;
                r.limbs[k] = static_cast<std::uint64_t>(cur % kBase);
                carry = cur / kBase;
                ++k;
            }
        }
        r.Trim();
        return r;
    }
    Whole Pow(std::uint64_t e) const {
        Whole result(1), base = *this;
        for (; e > 0; e >>= 1) {
            if (e & 1)
                result = result * base;
            if (e > 1)
                base = base * base;
        }
        return result;
    }
    Whole TimesTen(std::uint64_t count) const {
        Whole w = *this;
        std::uint64_t factor = 1;
        for (std::uint64_t i = 0; i < count % 18; ++i)
            factor *= 10;
        w = w * Whole(factor);
        if (!w.limbs.empty())
            w.limbs.insert(w.limbs.begin(), count / 18, 0);
        return w;
    }
    friend int Cmp(const Whole& a, const Whole& b) {
        if (a.limbs.size() != b.limbs.size())
            return a.limbs.size() < b.limbs.size() ? -1 : 1;
        for (std::size_t i = a.limbs.size(); i-- > 0;)
            if (a.limbs[i] != b.limbs[i])
                return a.limbs[i] < b.limbs[i] ? -1 : 1;
        return 0;
    }
    bool Zero() const { return limbs.empty(); }

private:
    void Trim() {
        while (!limbs.empty() && limbs.back() == 0)
            limbs.pop_back();
    }
    std::vector<std::uint64_t> limbs;
};

// A decimal number: sign, digits and the power of ten of the last digit.
struct Num {
    bool negative = false;
    std::string digits;  // no leading zeros; "" for zero
    std::int64_t exp = 0;
    bool Zero() const { return digits.empty(); }
    Whole Mantissa() const { return Whole::Digits(digits); }
};

// Reads a printed number: [-]digits[.digits][E[-]digits].
inline std::optional<Num> ReadNum(std::string_view s) {
    Num n;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        n.negative = true;
        ++i;
    }
    std::string all;
    std::int64_t exp = 0;
    bool seen = false, point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            all += c;
            seen = true;
            if (point)
                --exp;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!seen)
        return std::nullopt;
    if (i < s.size() && s[i] == 'E') {
        ++i;
        bool minus = false;
        if (i < s.size() && s[i] == '-') {
            minus = true;
            ++i;
        }
        std::int64_t e = 0;
        bool any = false;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            e = e * 10 + (s[i] - '0');
            any = true;
        }
        if (!any)
            return std::nullopt;
        exp += minus ? -e : e;
    }
    if (i != s.size())
        return std::nullopt;
    std::size_t lead = all.find_first_not_of('0');
    all = lead == std::string::npos ? "" : all.substr(lead);
    while (!all.empty() && all.back() == '0') {
        all.pop_back();
        ++exp;
    }
    n.digits = all;
    n.exp = all.empty() ? 0 : exp;
    return n;
}

// Compares magnitudes m1 * 10^e1 and m2 * 10^e2 given as whole numbers with
// their digit counts.
inline int CmpScaled(const Whole& m1, std::int64_t e1, const Whole& m2, std::int64_t e2) {
    if (m1.Zero() || m2.Zero())
        return m1.Zero() ? (m2.Zero() ? 0 : -1) : 1;
    if (e1 >= e2)
        return Cmp(m1.TimesTen(static_cast<std::uint64_t>(e1 - e2)), m2);
    return Cmp(m1, m2.TimesTen(static_cast<std::uint64_t>(e2 - e1)));
}

inline int CmpAbs(const Num& a, const Num& b) {
    return CmpScaled(a.Mantissa(), a.exp, b.Mantissa(), b.exp);
}

inline int CmpSigned(const Num& a, const Num& b) {
    const int sa = a.Zero() ? 0 : (a.negative ? -1 : 1);
    const int sb = b.Zero() ? 0 : (b.negative ? -1 : 1);
    if (sa != sb)
        return sa < sb ? -1 : 1;
    const int c = CmpAbs(a, b);
    return sa < 0 ? -c : c;
}

// The index as p/q, q a power of ten.
struct Index {
    std::int64_t p = 0;
    std::uint64_t q = 1;
};

inline std::optional<Index> ReadIndex(const Num& n) {
    if (n.digits.size() > 17 || n.exp > 3 || n.exp < -17)
        return std::nullopt;
    Index ix;
    std::int64_t v = std::stoll(n.digits);
    for (std::int64_t i = 0; i < n.exp; ++i)
        v *= 10;
    for (std::int64_t i = 0; i < -n.exp; ++i)
        ix.q *= 10;
    ix.p = n.negative ? -v : v;
    // Whole powers of that size are what the checker can afford.
    if (ix.q > 1000 || v > 100000)
        return std::nullopt;
    return ix;
}

// The sign of |a|^(p/q) - m * 10^e (a != 0, m > 0).
inline int CmpPower(const Num& a, const Index& ix, const Whole& m, std::int64_t e) {
    const std::uint64_t ap = static_cast<std::uint64_t>(ix.p < 0 ? -ix.p : ix.p);
    const Whole lhs = a.Mantissa().Pow(ap);
    const std::int64_t lhsExp = a.exp * static_cast<std::int64_t>(ap);
    const Whole rhs = m.Pow(ix.q);
    const std::int64_t rhsExp = e * static_cast<std::int64_t>(ix.q);
    if (ix.p > 0)
        return CmpScaled(lhs, lhsExp, rhs, rhsExp);
    // a^(-p/q) against y: 1 against y^q a^p.
    return CmpScaled(Whole(1), 0, rhs * lhs, rhsExp + lhsExp);
}

// Whether `printed` is |a|^(p/q) rounded to 15 significant digits, half up.
inline bool IsRoundedPower(const Num& a, const Index& ix, const Num& printed) {
    if (a.Zero())
        return printed.Zero() && ix.p > 0;
    if (printed.Zero() || printed.digits.size() > 15)
        return false;
    // printed = d * 10^e with d of exactly 15 digits.
    std::string d = printed.digits;
    std::int64_t e = printed.exp;
    while (d.size() < 15) {
        d += '0';
        --e;
    }
    // The value v rounds to d * 10^e when (2d - 1) * 10^e / 2 <= v < (2d + 1) *
    // 10^e / 2, and v >= 10^(e+14) - 10^(e-1) / 2 (a smaller v has a finer last
    // digit), which matters only for d = 10^14.
    // (2d+1)*5 * 10^(e-1)  and  (2d-1)*5 * 10^(e-1)
    const std::uint64_t dv = std::stoull(d);
    const Whole above = Whole((2 * dv + 1) * 5);
    const Whole below = d == "100000000000000" ? Whole(2 * 1000000000000000ULL - 1) * Whole(5)
                                               : Whole((2 * dv - 1) * 5);
    const std::int64_t belowExp = d == "100000000000000" ? e - 2 : e - 1;
    return CmpPower(a, ix, below, belowExp) >= 0 && CmpPower(a, ix, above, e - 1) < 0;
}

// One comparison: "a^T=P<X" or ">".
struct Statement {
    Num candidate;
    std::string exponentText;
    Num power;
    char relation = '?';
};

inline std::optional<Statement> ReadStatement(std::string_view s, bool parenthesised) {
    Statement st;
    std::size_t caret = s.find(parenthesised ? ")^" : "^");
    if (caret == std::string_view::npos)
        return std::nullopt;
    std::string_view cand = s.substr(0, caret);
    if (parenthesised) {
        if (!cand.starts_with("(-"))
            return std::nullopt;
        cand.remove_prefix(2);
    }
    auto c = ReadNum(cand);
    if (!c)
        return std::nullopt;
    st.candidate = *c;
    s.remove_prefix(caret + (parenthesised ? 2 : 1));
    const std::size_t eq = s.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    st.exponentText = std::string(s.substr(0, eq));
    s.remove_prefix(eq + 1);
    const std::size_t rel = s.find_first_of("<>");
    if (rel == std::string_view::npos)
        return std::nullopt;
    auto p = ReadNum(s.substr(0, rel));
    if (!p)
        return std::nullopt;
    st.power = *p;
    st.relation = s[rel];
    return st;
}

enum class Kind { Positive, Negative, EvenPositive, EvenNegative };

// Checks one block (its lines as the program gives them). Returns the
// problems found, each naming its line; empty when every statement holds.
inline std::vector<std::string> CheckBlock(const std::vector<std::string>& lines) {
    std::vector<std::string> problems;
    auto fail = [&](std::size_t i, const std::string& what) {
        if (problems.size() < 20)
            problems.push_back("line " + std::to_string(i + 1) + ": " + what + ": " +
                               (i < lines.size() ? lines[i] : std::string()));
    };
    if (lines.size() < 2 || lines[0] != std::string(50, '*')) {
        fail(0, "no block start");
        return problems;
    }
    std::string_view eqLine = lines[1];
    if (!eqLine.starts_with("x^") || !eqLine.ends_with(".\n")) {
        fail(1, "no equation");
        return problems;
    }
    eqLine.remove_prefix(2);
    eqLine.remove_suffix(2);
    const std::size_t eqAt = eqLine.find('=');
    const std::string nText(eqLine.substr(0, eqAt));
    const std::string xText(eqLine.substr(eqAt + 1));
    const auto nNum = ReadNum(nText);
    const auto xNum = ReadNum(xText);
    const auto ix = nNum ? ReadIndex(*nNum) : std::nullopt;
    if (!nNum || !xNum || !ix || xNum->Zero()) {
        fail(1, "unreadable equation");
        return problems;
    }
    const Whole xMantissa = xNum->Mantissa();
    const std::string T = ix->p > 0 ? nText : "(" + nText + ")";

    Kind kind = Kind::Positive;
    std::optional<Num> lastLo, lastHi;
    bool anyStep = false;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line == "如果x为正数：") {
            kind = Kind::EvenPositive;
            lastLo.reset();
            continue;
        }
        if (line == "如果x为负数：") {
            kind = Kind::EvenNegative;
            lastLo.reset();
            continue;
        }
        const bool even = kind == Kind::EvenPositive || kind == Kind::EvenNegative;
        if (even) {
            if (!line.starts_with("→")) {
                fail(i, "no arrow");
                continue;
            }
            line.remove_prefix(std::string_view("→").size());
        }
        if (line.starts_with("因此x大约是")) {
            line.remove_prefix(std::string_view("因此x大约是").size());
            const bool minus = kind == Kind::Negative || kind == Kind::EvenNegative;
            const std::size_t orAt = line.find("或");
            if (!lastLo || orAt == std::string_view::npos || !line.ends_with("。")) {
                fail(i, "approximation without a step");
                continue;
            }
            std::string_view a = line.substr(0, orAt);
            std::string_view b = line.substr(orAt + std::string_view("或").size());
            b.remove_suffix(std::string_view("。").size());
            if (minus) {
                if (!a.starts_with("-") || !b.starts_with("-")) {
                    fail(i, "unsigned approximation");
                    continue;
                }
                a.remove_prefix(1);
                b.remove_prefix(1);
            }
            const auto na = ReadNum(a), nb = ReadNum(b);
            if (!na || !nb || CmpAbs(*na, *lastLo) != 0 || CmpAbs(*nb, *lastHi) != 0)
                fail(i, "approximation is not the last step's pair");
            continue;
        }
        std::size_t because = line.find("因为");
        if (because == std::string_view::npos ||
            (because != 0 && line.substr(0, because) != "又")) {
            fail(i, "unexpected line");
            continue;
        }
        line.remove_prefix(because + std::string_view("因为").size());
        if (kind == Kind::Positive && line.starts_with("(-"))
            kind = Kind::Negative;
        const bool parenthesised = kind == Kind::Negative || kind == Kind::EvenNegative;
        const std::string_view comma = "，";
        const std::size_t c1 = line.find(comma);
        const std::size_t c2 = c1 == std::string_view::npos ? c1 : line.find(comma, c1 + 3);
        if (c2 == std::string_view::npos) {
            fail(i, "unreadable step");
            continue;
        }
        std::string_view partA = line.substr(0, c1);
        std::string_view partB = line.substr(c1 + comma.size(), c2 - c1 - comma.size());
        std::string_view partC = line.substr(c2 + comma.size());
        auto a = ReadStatement(partA, parenthesised);
        auto b = ReadStatement(partB, parenthesised);
        if (!a || !b) {
            fail(i, "unreadable statement");
            continue;
        }
        anyStep = true;
        for (const Statement* st : {&*a, &*b}) {
            // The exponent: "(n)" or bare n for a negative index, n otherwise.
            if (st->exponentText != T && st->exponentText != nText)
                fail(i, "wrong exponent");
            // (-a)^n in a negative radicand's lines is printed as -(a^n).
            Num power = st->power;
            if (kind == Kind::Negative) {
                if (!power.negative) {
                    fail(i, "power without its sign");
                    continue;
                }
                power.negative = false;
            } else if (power.negative) {
                fail(i, "negative power");
                continue;
            }
            if (!IsRoundedPower(st->candidate, *ix, power))
                fail(i, "power is not the candidate's power to 15 digits");
            // The relation of the printed power (with its sign) to X.
            const int c = CmpSigned(st->power, *xNum);
            if (!((st->relation == '<' && c < 0) || (st->relation == '>' && c > 0)))
                fail(i, "false relation");
        }
        // The conclusion names the two candidates and holds of the root.
        const std::string_view so = "所以";
        if (!partC.starts_with(so) || !partC.ends_with("。")) {
            fail(i, "no conclusion");
            continue;
        }
        partC.remove_prefix(so.size());
        partC.remove_suffix(std::string_view("。").size());
        const std::string_view sep = parenthesised ? ">x>-" : "<x<";
        if (parenthesised) {
            if (!partC.starts_with("-")) {
                fail(i, "unsigned conclusion");
                continue;
            }
            partC.remove_prefix(1);
        }
        const std::size_t at = partC.find(sep);
        if (at == std::string_view::npos) {
            fail(i, "unreadable conclusion");
            continue;
        }
        const auto lo = ReadNum(partC.substr(0, at));
        const auto hi = ReadNum(partC.substr(at + sep.size()));
        if (!lo || !hi || CmpAbs(*lo, a->candidate) != 0 || CmpAbs(*hi, b->candidate) != 0) {
            fail(i, "conclusion names other numbers");
            continue;
        }
        if (CmpAbs(*lo, *hi) >= 0)
            fail(i, "conclusion with lo >= hi");
        // lo < c < hi, c = |X|^(1/n) > 0: for n > 0, lo^n < |X| < hi^n; for
        // n < 0 the other way round; a candidate 0 is below c.
        const int s = ix->p > 0 ? 1 : -1;
        if (!lo->Zero() && CmpPower(*lo, *ix, xMantissa, xNum->exp) * s >= 0)
            fail(i, "lower candidate not below the root");
        if (hi->Zero() || CmpPower(*hi, *ix, xMantissa, xNum->exp) * s <= 0)
            fail(i, "upper candidate not above the root");
        lastLo = *lo;
        lastHi = *hi;
    }
    if (!anyStep)
        fail(lines.size() - 1, "no step");
    return problems;
}

}  // namespace radexo::checker
