// A scratch file of the fuzzing process's own, removed at exit, for the
// targets that read through the file system: in TMPDIR when it is set, else
// in memory (/dev/shm) where the system has it, else in /tmp.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

// Scratch file `which` (0 or 1) of the process.
inline const std::string& ScratchPath(int which = 0) {
    static const std::string paths[2] = {
        [] {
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
        }(),
        [] {
            std::string second = paths[0] + "-2";
            return second;
        }()};
    static const bool removed = [] {
        return std::atexit([] {
            unlink(ScratchPath(0).c_str());
            unlink(ScratchPath(1).c_str());
        });
    }();
    (void)removed;
    return paths[which];
}
