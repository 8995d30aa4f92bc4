// Every allocation of the program that includes this header counted: the
// bytes live now and their peak since a caller last set it, and a limit past
// which an allocation fails as when memory runs out. It replaces the global
// operator new and delete, so include it in one file of a program only.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace radexo::test {
inline std::atomic<std::size_t> liveBytes{0};
inline std::atomic<std::size_t> peakBytes{0};
// Live bytes past which an allocation fails.
inline std::atomic<std::size_t> allocationLimit{SIZE_MAX};
}  // namespace radexo::test

void* operator new(std::size_t size) {
    using namespace radexo::test;
    if (liveBytes + size > allocationLimit)
        throw std::bad_alloc();
    void* p = std::malloc(size + 16);
    if (!p)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = size;
    const std::size_t live = liveBytes += size;
    for (std::size_t peak = peakBytes; live > peak && !peakBytes.compare_exchange_weak(peak, live);)
        ;
    return static_cast<char*>(p) + 16;
}

void operator delete(void* p) noexcept {
    if (!p)
        return;
    void* block = static_cast<char*>(p) - 16;
    radexo::test::liveBytes -= *static_cast<std::size_t*>(block);
    std::free(block);
}

void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
