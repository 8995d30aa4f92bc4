// Text files on disk: conversion between the program's UTF-8 and the files'
// GBK (code page 936), line splitting, and whole-file reads and safe writes.
// Result files and record files are both built on this module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace radexo {

// A file could not be opened or written. The message is the whole text the
// error box shows, without the final period, e.g.
//   Cannot open file "/tmp/x.txt". No such file or directory
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A save whose new content took the file's place but whose folder could not be
// synced: the message says the file is in place but may not be on disk yet.
class NotOnDiskError : public FileError {
public:
    using FileError::FileError;
};

// UTF-8 -> code page 936. Characters the code page lacks are written in their
// GB18030 four-byte form; never fails (invalid UTF-8 becomes '?').
std::string Utf8ToGbk(std::string_view utf8);

// Code page 936 (with GB18030 four-byte forms) -> UTF-8. Bytes that form no
// character read as U+FFFD; never fails.
std::string GbkToUtf8(std::string_view gbk);

// The same conversions appending to `out`, for callers that convert many
// pieces into one buffer.
void AppendUtf8AsGbk(std::string_view utf8, std::string& out);
void AppendGbkAsUtf8(std::string_view gbk, std::string& out);

// Receives the lines of a text file from ReadTextFileLines, in order, each
// line's UTF-8 in one or more pieces followed by its end.
class TextLineSink {
public:
    virtual ~TextLineSink() = default;
    // Called once before the first piece with the file's size in bytes, for
    // reserving memory: the lines hold at most three bytes of UTF-8 for each
    // byte of the file, and there are no more lines than bytes. A file that
    // changes while it is read may then give more.
    virtual void Expect(std::uint64_t fileBytes) = 0;
    virtual void Append(std::string_view piece) = 0;
    virtual void EndLine() = 0;
};

// The most a reader takes from a file.
struct TextLimits {
    std::uint64_t bytes = UINT64_MAX;
    std::uint64_t lines = UINT64_MAX;
};

// Reads a file as GBK text split into lines, with the rules of
// SplitTextLines and GbkToUtf8, through a small buffer in one pass: no copy
// of the whole file is held, so the lines the sink keeps are the only memory
// of the size of the text. Throws FileError "Cannot open file "<path>".
// <system reason>" before any piece reaches the sink when the file cannot be
// opened; a read that fails later throws the same after some pieces. A file
// beyond `limits` is refused before the sink hears of it, with FileError
// "The file "<path>" is too large (<n> bytes; at most <limit>)" or "The file
// "<path>" has more than <limit> lines" (its lines are counted first only
// when it has more bytes than the limit of lines). The buffers are kept for
// the thread's next read, so a sink may not start another read itself.
void ReadTextFileLines(const std::string& path, TextLineSink& sink, const TextLimits& limits = {});

// Converts many pieces of UTF-8 into one buffer as AppendUtf8AsGbk does, with
// the buffer prepared once: `expect` bytes are made room for at the start,
// and when the writer goes `out` holds exactly what was written.
class GbkWriter {
public:
    GbkWriter(std::string& out, size_t expect);
    ~GbkWriter();
    GbkWriter(const GbkWriter&) = delete;
    GbkWriter& operator=(const GbkWriter&) = delete;
    void Append(std::string_view utf8);
    // What `out` holds so far.
    size_t size() const { return used_; }
    std::string_view view() const { return std::string_view(out_.data(), used_); }
    // Empties `out`, keeping its memory for what comes next.
    void clear();

private:
    std::string& out_;
    size_t used_;
};

// Splits text into lines: CR LF, a lone CR and a lone LF each end a line; a
// line end at the very end makes no extra empty line; a zero byte ends the text.
std::vector<std::string> SplitTextLines(std::string_view text);

// The whole content of a file as bytes.
// Throws FileError "Cannot open file "<path>". <system reason>".
std::string ReadWholeFile(const std::string& path);

// Replaces the file's whole content safely: the content goes to a temporary
// file in the target's folder, is flushed and fsynced, then renamed over the
// target, and the folder is fsynced. The temporary file is unnamed until it is
// complete where the file system allows (a save killed halfway leaves
// nothing), else hidden under a name of fixed length. The new file keeps the
// old one's permissions, and its owner and group where the process may give
// them. A symbolic link is followed to the file it names, which is created
// when missing. The save fails, changing nothing, wherever a plain write would
// fail: a file the process may not open for writing, a folder, a pipe or a
// device, a loop of links. Names are made and replaced in the folder the
// save started in, even when that folder is renamed meanwhile. When anything
// fails the old file is left as it was, no temporary file is left behind, and
// FileError "Cannot create file "<path>". <system reason>" is thrown. Only
// when the folder cannot be synced after the new file took the old one's
// place is the new file left there, with FileError "The new content of file
// "<path>" was written and is in place, but may not have reached the disk
// yet. <system reason>".
void WriteWholeFile(const std::string& path, std::string_view bytes);

// The same safe write with the content given in pieces, so that it never has
// to be held whole: Write adds bytes to the temporary file, Commit puts it in
// the target's place. Every check on the target is made when the writer is
// made. A writer that goes without a successful Commit (a failure, an
// exception) removes its temporary file and leaves the target as it was.
// Every failure throws FileError "Cannot create file "<path>". <reason>",
// except the failed sync of the folder that Commit reports as WriteWholeFile
// does, with the new file in place.
class SafeFileWriter {
public:
    explicit SafeFileWriter(const std::string& path);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    void Write(std::string_view bytes);
    // Hands a piece to a thread of the writer's own, which writes it while
    // the caller makes the next; `piece` comes back empty, often with the
    // room of an earlier piece. A failure of the thread's write is thrown by
    // a later call. Write and Commit first wait for the pieces handed over.
    void WriteLater(std::string& piece);
    void Commit();

private:
    struct Background;
    [[noreturn]] void Fail(int error);
    void FinishBackground();

    std::string path_;
    std::string target_;           // the file replaced: the one a link points to
    std::string name_;             // the target's name in its folder
    std::string temporary_;        // the temporary file's name in the folder while it has one
    int folder_ = -1;              // the target's folder, where every name is made
    bool folderReadable_ = false;  // else opened only to make names in, not to sync
    int fd_ = -1;
    std::unique_ptr<Background> background_;
};

// For tests: make every later safe write use a named temporary file, as on
// file systems without unnamed ones.
void PreferNamedTemporaryFiles(bool named);

namespace testing {

// For tests: every later safe write's sync of the folder fails with the
// system error `error` (EIO: a failing disk), after the new file took the old
// one's place; 0 syncs folders again.
void FailFolderSyncs(int error);

}  // namespace testing

}  // namespace radexo
