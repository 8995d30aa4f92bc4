// Result files: the approximation memo's lines saved as text and read back.
// Lines are UTF-8 in memory and GBK (code page 936) on disk; the conversion
// is gbk_codec's, the line splitting line_reading's and the safe write
// safe_file_writer's. The memo reads a regular file in long runs of text, each
// converted in one call and split by the same rules, which costs far less
// than line by line.
//
// ResultLines is a memo held compactly: the lines back to back, each followed
// by a zero byte, in blocks that are never moved once filled, with the place
// of every 64th line. A memo of a million short lines costs little more than
// its text; appending a run costs what the run holds however long the memo
// is, and a memo read from a file takes no more than the file's text needs.
// A line holds no zero byte (a file's text ends at one, and no computation
// makes one); a line given with one is kept up to it. The functions on
// std::vector<std::string> do the same work for callers that keep one string
// per line.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_errors.h"
#include "core/line_reading.h"

namespace radexo {

class ResultLines {
    struct Block;

public:
    // Goes through the lines in order, each step a scan of one line; a jump
    // finds its line as operator[] does.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        std::string_view operator*() const;
        std::string_view operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++();
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        const_iterator& operator--() { return *this -= 1; }
        const_iterator operator--(int) {
            const_iterator old = *this;
            --*this;
            return old;
        }
        const_iterator& operator+=(difference_type n) {
            index_ += static_cast<size_t>(n);
            block_ = kUnknown;
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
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
        static constexpr size_t kUnknown = SIZE_MAX;
        const_iterator(const ResultLines* lines, size_t index) : lines_(lines), index_(index) {}
        // Finds the block and offset of the line when a jump left them unknown.
        void locate() const;
        const ResultLines* lines_ = nullptr;
        size_t index_ = 0;
        mutable size_t block_ = kUnknown;  // where line index_ starts, when known
        mutable size_t offset_ = 0;
    };

    ResultLines() = default;
    ResultLines(std::initializer_list<std::string_view> lines);
    explicit ResultLines(const std::vector<std::string>& lines);
    ResultLines(const ResultLines& other);
    ResultLines& operator=(const ResultLines& other);
    ResultLines(ResultLines&& other) noexcept = default;
    ResultLines& operator=(ResultLines&& other) noexcept = default;
    ~ResultLines();

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Bytes of text in all lines together.
    size_t textSize() const;
    // Bytes the memo holds in memory for its lines, text and places.
    size_t memoryBytes() const;
    std::string_view operator[](size_t i) const;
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

    friend bool operator==(const ResultLines& a, const ResultLines& b);

private:
    friend class ResultLinesReader;
    static constexpr size_t kMarkEvery = 64;  // lines between two kept places

    struct Block {
        struct Free {
            void operator()(char* p) const;
        };
        std::unique_ptr<char[], Free> data;
        size_t used = 0;
        size_t capacity = 0;
        size_t firstLine = 0;  // the memo's index of the block's first line
        size_t lines = 0;
        std::vector<size_t> marks;  // where every 64th line of the block starts
    };

    // A block with room for `bytes` more bytes at the end of the memo: the
    // last one when it has the room, else a new one of `room` bytes at least.
    Block& roomFor(size_t bytes, size_t room);
    // Adds a line whose text was written at the end of the last block.
    void endLine(Block& block, size_t start);
    // The block holding line `i`.
    size_t blockOf(size_t i) const;
    // Where line `i` starts in its block.
    size_t startOf(size_t block, size_t i) const;
    std::string_view lineAt(size_t block, size_t offset) const;
    // Drops lines from the end until `lines` are left.
    void truncate(size_t lines);
    // Gives back the room the last block has beyond its text.
    void shrinkLast();

    std::vector<Block> blocks_;
    size_t size_ = 0;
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

// The most a result file may hold to be read: 256 MiB and 16,777,216 lines.
// A file beyond either is refused before anything of its size is taken,
// with FileError "The file "<path>" is too large (<n> bytes; at most
// 268435456)" or "The file "<path>" has more than 16777216 lines". Below
// them a memo read from a file takes at most three times the file's size.
inline constexpr TextLimits kResultFileLimits{std::uint64_t{256} << 20, std::uint64_t{1} << 24};

// The lines of a result file (what AppendFileLines appends): the whole file
// read as GBK text and split at CR LF, lone CR and lone LF; a line end at the
// very end makes no extra empty line; a zero byte ends the text.
// Throws FileError "Cannot open file "<path>". <system reason>", or the
// refusal of a file beyond kResultFileLimits.
std::vector<std::string> ReadResultFile(const std::string& path);

// Appends the lines of a result file, read as by ReadResultFile, to `memo`.
// When the file cannot be read the memo is left as it was and FileError
// "Cannot open file "<path>". <system reason>" (or the refusal of a file
// beyond kResultFileLimits) is thrown.
void AppendResultFile(const std::string& path, ResultLines& memo);

}  // namespace radexo
