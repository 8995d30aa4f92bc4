// A scratch file of the fuzzing process's own, removed at exit, for the
// targets that read through the file system: in TMPDIR when it is set, else
// in memory (/dev/shm) where the system has it, else in /tmp.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

inline const std::string& ScratchPath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        const char* folder = tmp && *tmp                        ? tmp
                             : access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm"
                                                                  : "/tmp";
        std::string pattern = std::string(folder) + "/radexo-fuzz-XXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        close(fd);
        return pattern;
    }();
    static const bool removed = [] { return std::atexit([] { unlink(ScratchPath().c_str()); }); }();
    (void)removed;
    return path;
}
