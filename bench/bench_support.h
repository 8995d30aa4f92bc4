// What the benchmarks share: the median of the repetitions, processor time
// (the thread's or the whole process's), and for the benchmarks that show
// windows, the offscreen platform when there is no display.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace radexo::bench {

// The middle value (the mean of the two middle ones for an even count); 0
// for none.
inline double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Processor time used so far, in nanoseconds: by this thread, or by every
// thread of the process (a window's drawing may use Qt's pool).
inline double ThreadCpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}
inline double ProcessCpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Windows are shown on the offscreen platform unless a display or another
// platform is named.
inline void UseOffscreenWithoutDisplay() {
    auto unset = [](const char* name) {
        const char* value = getenv(name);
        return !value || !*value;
    };
    if (unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace radexo::bench
