// Result files: the approximation memo's lines saved as text and read back.
// Lines are UTF-8 in memory and GBK (code page 936) on disk; the conversion,
// the line splitting and the safe write are those of core/text_file.h.
//
// ResultLines is a memo held compactly: all lines back to back in one buffer
// with the end of each, so a memo of a million short lines costs little more
// than its text. The functions on std::vector<std::string> do the same work
// for callers that keep one string per line.
#pragma once

#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace radexo {

class ResultLines {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        std::string_view operator*() const { return (*lines_)[index_]; }
        std::string_view operator[](difference_type n) const {
            return (*lines_)[index_ + static_cast<size_t>(n)];
        }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++index_;
            return old;
        }
        const_iterator& operator--() {
            --index_;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator old = *this;
            --index_;
            return old;
        }
        const_iterator& operator+=(difference_type n) {
            index_ += static_cast<size_t>(n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) {
            index_ -= static_cast<size_t>(n);
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.index_ == b.index_;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.index_ <=> b.index_;
        }

    private:
        friend class ResultLines;
        const_iterator(const ResultLines* lines, size_t index) : lines_(lines), index_(index) {}
        const ResultLines* lines_ = nullptr;
        size_t index_ = 0;
    };

    ResultLines() = default;
    ResultLines(std::initializer_list<std::string_view> lines);
    explicit ResultLines(const std::vector<std::string>& lines);

    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    // Bytes of text in all lines together.
    size_t textSize() const { return text_.size(); }
    std::string_view operator[](size_t i) const {
        const size_t start = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(start, ends_[i] - start);
    }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    void push_back(std::string_view line);
    void append(const ResultLines& lines);
    void append(const std::vector<std::string>& lines);
    // Empties the memo and gives its memory back.
    void clear();
    // Room for `lines` more lines holding `bytes` more bytes of text, taken
    // exactly: appending up to that much then allocates nothing.
    void reserve(size_t lines, size_t bytes);

    std::vector<std::string> ToVector() const;

    friend bool operator==(const ResultLines& a, const ResultLines& b) {
        return a.ends_ == b.ends_ && a.text_ == b.text_;
    }

private:
    friend class ResultLinesReader;
    // Room for an append of `lines` lines and `bytes` bytes, with slack.
    void growFor(size_t lines, size_t bytes);
    // Drops lines from the end until `lines` are left.
    void truncate(size_t lines);

    std::string text_;          // every line's text, back to back
    std::vector<size_t> ends_;  // where each line ends in text_
};

// The memo's text form: every line followed by CR LF, the last one included;
// no lines give the empty text. A line may hold a line feed of its own, which
// is kept as it is.
std::string ResultText(const std::vector<std::string>& lines);

// Writes the memo's text form, converted to GBK, as the file's whole content,
// creating the file or replacing it. On failure the old file is left as it
// was and FileError "Cannot create file "<path>". <system reason>" is thrown.
void SaveResultFile(const std::string& path, const std::vector<std::string>& lines);
// The same for a compact memo (a name of its own, so that a braced list of
// lines still picks the function above).
void SaveResultLines(const std::string& path, const ResultLines& memo);

// The lines of a result file (what AppendFileLines appends): the whole file
// read as GBK text and split at CR LF, lone CR and lone LF; a line end at the
// very end makes no extra empty line; a zero byte ends the text.
// Throws FileError "Cannot open file "<path>". <system reason>".
std::vector<std::string> ReadResultFile(const std::string& path);

// Appends the lines of a result file, read as by ReadResultFile, to `memo`.
// When the file cannot be read the memo is left as it was and FileError
// "Cannot open file "<path>". <system reason>" is thrown.
void AppendResultFile(const std::string& path, ResultLines& memo);

}  // namespace radexo
