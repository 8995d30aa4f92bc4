#include "core/file_errors.h"

#include <cstring>

namespace radexo {

std::string SystemReason(int error) {
    return std::strerror(error);
}

void ThrowCannotOpen(const std::string& path, int error) {
    ThrowCannotOpen(path, SystemReason(error));
}

void ThrowCannotOpen(const std::string& path, const std::string& reason) {
    throw FileError("Cannot open file \"" + path + "\". " + reason);
}

void ThrowCannotCreate(const std::string& path, int error) {
    ThrowCannotCreate(path, SystemReason(error));
}

void ThrowCannotCreate(const std::string& path, const std::string& reason) {
    throw FileError("Cannot create file \"" + path + "\". " + reason);
}

// The new file took the target's place, but its folder could not be synced:
// until the system writes the folder out, a crash may still bring back the old
// file, or no file at all for a new one.
void ThrowNotOnDisk(const std::string& path, int error) {
    throw NotOnDiskError("The new content of file \"" + path +
                         "\" was written and is in place, but may not have reached the disk "
                         "yet. " +
                         SystemReason(error));
}

void ThrowTooLarge(const std::string& path, std::uint64_t size, std::uint64_t limit) {
    throw FileError("The file \"" + path + "\" is too large (" + std::to_string(size) +
                    " bytes; at most " + std::to_string(limit) + ")");
}

void ThrowTooManyLines(const std::string& path, std::uint64_t limit) {
    throw FileError("The file \"" + path + "\" has more than " + std::to_string(limit) + " lines");
}

}  // namespace radexo
