// The errors of reading and saving files, and the messages they carry: the
// text of an error is what the error box shows, without the final period.
// line_reading and safe_file_writer throw them through the helpers below, so
// every file module words a failure the same way; callers catch FileError.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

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

// The system's words for an errno value, e.g. "No such file or directory".
std::string SystemReason(int error);

// FileError "Cannot open file "<path>". <system reason>", or with the reason
// given in words.
[[noreturn]] void ThrowCannotOpen(const std::string& path, int error);
[[noreturn]] void ThrowCannotOpen(const std::string& path, const std::string& reason);

// FileError "Cannot create file "<path>". <system reason>", or with the
// reason given in words.
[[noreturn]] void ThrowCannotCreate(const std::string& path, int error);
[[noreturn]] void ThrowCannotCreate(const std::string& path, const std::string& reason);

// NotOnDiskError "The new content of file "<path>" was written and is in
// place, but may not have reached the disk yet. <system reason>".
[[noreturn]] void ThrowNotOnDisk(const std::string& path, int error);

// FileError "The file "<path>" is too large (<size> bytes; at most <limit>)".
[[noreturn]] void ThrowTooLarge(const std::string& path, std::uint64_t size, std::uint64_t limit);

// FileError "The file "<path>" has more than <limit> lines".
[[noreturn]] void ThrowTooManyLines(const std::string& path, std::uint64_t limit);

}  // namespace radexo
