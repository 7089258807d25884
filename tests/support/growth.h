#pragma once

#include <algorithm>
#include <chrono>
#include <limits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fbtest {

// Whether the build's timings say anything about the code: the sanitizers
// slow every memory access and keep freed memory away from reuse.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kTimingsMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kTimingsMeaningful = false;
#else
inline constexpr bool kTimingsMeaningful = true;
#endif
#else
inline constexpr bool kTimingsMeaningful = true;
#endif

// How many times longer the same work takes at 4n than at n: each the best
// of a few tries, taken in turn, so that a machine busy with other work
// slows both sizes alike. Work that grows with n gives about 4, work that
// grows with its square about 16; a bound between them catches a slow path
// without a figure that only holds on an idle machine.
//
// The allocator is told to keep every block for reuse: fresh pages from
// the system cost more than the work on them on some machines (virtual ones
// above all), and big blocks would otherwise come fresh at every try while
// small ones do not. n should make the work's data bigger than the
// processor's caches, so that both sizes read from memory alike.
template <typename Work>
double growthFromNTo4N(Work work, int n, int tries = kTimingsMeaningful ? 5 : 1)
{
#if defined(__GLIBC__)
    static const bool keepBlocks = [] {
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        return true;
    }();
    (void)keepBlocks;
#endif
    using Clock = std::chrono::steady_clock;
    double best[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (int t = 0; t < tries; ++t) {
        for (int i = 0; i < 2; ++i) {
            const auto start = Clock::now();
            work(i == 0 ? n : 4 * n);
            best[i] = std::min(best[i], std::chrono::duration<double>(Clock::now() - start).count());
        }
    }
    return best[1] / std::max(best[0], 1e-6);
}

// The bound for growthFromNTo4N: far above 4, well below 16.
inline constexpr double kMostLinearGrowth = 9;

}  // namespace fbtest
