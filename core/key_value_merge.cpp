#include "core/key_value_merge.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "core/byte_text.h"
#include "core/key_value_lines.h"

namespace radexo {

using key_value::LineCursor;

void KeyValueWrites::appendSection(size_t section, std::string& out) const {
    out.append("[");
    appendSectionName(section, out);
    out.append("]\r\n");
    appendEntries(section, out);
}

void KeyValueWrites::appendEntries(size_t section, std::string& out) const {
    const size_t entries = entryCount(section);
    for (size_t e = 0; e < entries; ++e) {
        out.append(key(section, e)).append("=");
        appendValue(section, e, out);
        out.append("\r\n");
    }
}

size_t KeyValueWrites::matchSections(size_t, size_t, std::string_view, size_t, size_t,
                                     size_t& bytes) const {
    bytes = 0;
    return 0;
}

namespace {

// True when the line's first non-blank byte is "[": only such a line can open
// a section, and most lines are entries.
bool MayBeHeader(std::string_view line) {
    for (char c : line) {
        if (!bytes::IsBlank(c))
            return c == '[';
    }
    return false;
}

// The section name of a header line "[name]", or nothing for any other line.
std::optional<std::string_view> HeaderName(std::string_view line) {
    size_t open = 0;
    while (open < line.size() && bytes::IsBlank(line[open]))
        ++open;
    if (open == line.size() || line[open] != '[')
        return std::nullopt;
    // Header lines are short: a plain loop beats a library search here.
    for (size_t close = open + 1; close < line.size(); ++close) {
        if (line[close] == ']')
            return bytes::Trim(line.substr(open + 1, close - open - 1));
    }
    return std::nullopt;
}

// One merge of writes into an old file. The old lines are read in order and
// copied, each written entry taking the place of the first line of its key
// in the first section of its name. Two shortcuts keep a file saved again
// with few changes cheap: the entries that open a section in the order they
// are written are taken as one run, and the sections that follow in the
// order they are written are taken whole while they do.
class Merge {
public:
    Merge(std::string_view old, const KeyValueWrites& writes, std::string& out,
          const std::function<void(std::string&)>& spill)
        : old_(old),
          writes_(writes),
          sections_(writes.sectionCount()),
          out_(out),
          spill_(spill),
          merged_(sections_, 0) {}

    void run() {
        LineCursor lines(old_);
        std::string_view line;
        size_t eq;
        for (size_t start = 0; lines.next(line, eq); start = lines.position()) {
            spillIfLarge();
            std::optional<std::string_view> name;
            if (MayBeHeader(line))
                name = HeaderName(line);
            if (name)
                lines = LineCursor(old_, openSection(line, *name, lines.position()));
            else
                mergeLine(line, eq, start);
        }
        finishSection();
        appendSectionsLeft();
    }

private:
    static constexpr size_t npos = KeyValueWrites::npos;
    // Output that has grown past this goes to the spill where a line ends.
    static constexpr size_t kSpillAt = size_t{1} << 18;
    // Runs of whole sections are asked for a few sections at first, and for
    // twice as many while whole runs match: finding how many sections in a
    // row are still to merge then costs little where most sections changed.
    static constexpr size_t kFirstBatch = 16, kMostBatch = 4096;

    // ---- line by line ----

    // A header line: the section before it is finished, and a written
    // section it opens becomes the current one. Returns where the old lines
    // go on, `body` (the line after the header) or past what was taken in runs.
    size_t openSection(std::string_view line, std::string_view name, size_t body) {
        finishSection();
        putLine(line);
        const size_t s = writes_.findSection(name);
        if (s == npos || merged_[s])
            return body;
        take(s);
        written_.assign(writes_.entryCount(s), 0);
        // A file this program wrote starts each section with its entries in
        // the order they are written again: take those lines as one run and
        // write the new entries in one go.
        size_t at = body;
        const size_t run = leadingRun(s, at);
        if (run < written_.size()) {
            for (size_t e = 0; e < run; ++e)
                putEntry(s, writes_.key(s, e), e);
            return at;
        }
        writes_.appendEntries(s, out_);
        std::fill(written_.begin(), written_.end(), 1);
        // And its next sections follow in the order they are written: take
        // each whole while it does.
        return takeFollowingSections(at);
    }

    // A line that is no header: copied, or replaced by the written entry of
    // its key; blank lines in a written section wait for what comes next.
    void mergeLine(std::string_view line, size_t eq, size_t start) {
        if (current_ == npos) {
            putLine(line);
            return;
        }
        if (eq == LineCursor::npos && bytes::Trim(line).empty()) {
            if (held_++ == 0)
                heldFrom_ = start;
            return;
        }
        flushHeld();
        if (eq != LineCursor::npos) {
            const std::string_view key = bytes::Trim(line.substr(0, eq));
            const size_t e = writes_.findEntry(current_, key);
            if (e != npos && !written_[e]) {
                putEntry(current_, key, e);
                return;
            }
        }
        putLine(line);
    }

    // The written entries of the current section not found in its old lines
    // go after them, before the blank lines that close it.
    void finishSection() {
        if (current_ != npos) {
            for (size_t e = 0; e < written_.size(); ++e) {
                if (!written_[e])
                    putEntry(current_, writes_.key(current_, e), e);
            }
            current_ = npos;
        }
        flushHeld();
    }

    void flushHeld() {
        if (held_ == 0)
            return;
        LineCursor again(old_, heldFrom_);
        std::string_view blank;
        for (; held_ > 0 && again.next(blank); --held_)
            putLine(blank);
        held_ = 0;
    }

    // Sections that the old file does not have go at its end.
    void appendSectionsLeft() {
        for (size_t s = 0; s < sections_; ++s) {
            if (merged_[s])
                continue;
            writes_.appendSection(s, out_);
            spillIfLarge();
        }
    }

    // ---- runs ----

    // How many of the section's entries stand first in the old section, each
    // on a line of its own spelled as written, from `at`; `at` moves past them.
    size_t leadingRun(size_t s, size_t& at) const {
        const size_t entries = writes_.entryCount(s);
        const char* b = old_.data();
        size_t run = 0;
        for (; run < entries; ++run) {
            const std::string_view key = writes_.key(s, run);
            const size_t k = key.size();
            if (old_.size() - at <= k || b[at + k] != '=')
                break;
            size_t same = 0;  // keys are short: no library call
            while (same < k && b[at + same] == key[same])
                ++same;
            if (same != k)
                break;
            at = bytes::SkipLineEnd(old_, bytes::FindLineEnd(old_, at + k + 1));
        }
        return run;
    }

    // While the old file goes on at `at` with the sections written after the
    // current one, each as the line by line merge would write it whole, they
    // are taken in one go; returns where the old file goes on. The current
    // section is then the last one taken.
    size_t takeFollowingSections(size_t at) {
        const size_t first = current_;
        size_t copied = at;  // the old bytes before this are in the output
        size_t batch = kFirstBatch;
        for (size_t next = current_ + 1; next < sections_ && !merged_[next]; next = current_ + 1) {
            if (takeMatchingRun(next, batch, at, copied))
                continue;
            copyOld(copied, at);
            if (!takeWrittenSection(next, at) && !takeSectionInOrder(next, at))
                break;
            copied = at;
        }
        copyOld(copied, at);
        if (current_ != first)
            written_.assign(writes_.entryCount(current_), 1);
        return at;
    }

    // Most often the old sections read exactly as the new ones are written
    // (a file saved again with few changes). The writes may tell so at once
    // for a run of sections not merged yet, whose old bytes then stand for
    // them; the old bytes from `copied` wait to be copied in one piece.
    bool takeMatchingRun(size_t next, size_t& batch, size_t& at, size_t& copied) {
        // Up to the next section merged already, a batch at most.
        const size_t most = std::min(sections_, next + batch);
        const void* merged = std::memchr(merged_.data() + next, 1, most - next);
        const size_t last =
            merged ? static_cast<size_t>(static_cast<const char*>(merged) - merged_.data()) : most;
        size_t bytes = 0;
        const size_t count = writes_.matchSections(
            next, last, old_, at, kSpillAt - std::min(kSpillAt, at - copied), bytes);
        batch = count == last - next ? std::min(2 * batch, kMostBatch) : kFirstBatch;
        if (count == 0)
            return false;
        std::fill_n(merged_.begin() + static_cast<std::ptrdiff_t>(next), count, 1);
        current_ = next + count - 1;
        at += bytes;
        if (at - copied >= kSpillAt) {
            copyOld(copied, at);
            spillIfLarge();
        }
        return true;
    }

    // Else the bytes written show it with one comparison a section.
    bool takeWrittenSection(size_t next, size_t& at) {
        const size_t mark = out_.size();
        writes_.appendSection(next, out_);
        const size_t written = out_.size() - mark;
        if (old_.size() - at < written ||
            std::memcmp(old_.data() + at, out_.data() + mark, written) != 0) {
            out_.resize(mark);
            return false;
        }
        take(next);
        at += written;
        spillIfLarge();
        return true;
    }

    // A section whose header is spelled as written and whose old lines start
    // with all its entries in order is written whole in their place; the
    // lines after them are merged line by line.
    bool takeSectionInOrder(size_t next, size_t& at) {
        header_.assign("[");
        writes_.appendSectionName(next, header_);
        header_.push_back(']');
        const size_t k = header_.size();
        if (old_.size() - at <= k || old_.compare(at, k, header_) != 0 ||
            (old_[at + k] != '\r' && old_[at + k] != '\n'))
            return false;
        size_t end = bytes::SkipLineEnd(old_, at + k);
        if (leadingRun(next, end) != writes_.entryCount(next))
            return false;
        take(next);
        writes_.appendSection(next, out_);
        spillIfLarge();
        at = end;
        return true;
    }

    // ---- output ----

    void take(size_t section) {
        merged_[section] = 1;
        current_ = section;
    }

    void putLine(std::string_view line) { out_.append(line).append("\r\n"); }

    void putEntry(size_t s, std::string_view key, size_t e) {
        written_[e] = 1;
        out_.append(key).append("=");
        writes_.appendValue(s, e, out_);
        out_.append("\r\n");
    }

    void copyOld(size_t& from, size_t to) {
        out_.append(old_.substr(from, to - from));
        from = to;
    }

    void spillIfLarge() {
        if (spill_ && out_.size() >= kSpillAt)
            spill_(out_);
    }

    const std::string_view old_;
    const KeyValueWrites& writes_;
    const size_t sections_;
    std::string& out_;
    const std::function<void(std::string&)>& spill_;
    std::vector<char> merged_;        // the written sections already merged
    size_t current_ = npos;           // the written section whose old lines are being read
    std::vector<char> written_;       // its entries already written
    size_t heldFrom_ = 0, held_ = 0;  // its blank lines not yet copied
    std::string header_;              // a header line being compared
};

}  // namespace

void MergeWrites(std::string_view oldText, const KeyValueWrites& writes, std::string& out,
                 const std::function<void(std::string&)>& spill) {
    Merge(oldText, writes, out, spill).run();
}

}  // namespace radexo
