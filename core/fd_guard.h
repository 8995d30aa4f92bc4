// A file descriptor closed with its owner, for the file modules
// (line_reading, safe_file_writer): a descriptor opened in a function that
// may throw is closed on every way out.
#pragma once

#include <unistd.h>

#include <utility>

namespace radexo {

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

}  // namespace radexo
