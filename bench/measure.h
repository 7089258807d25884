#pragma once

// What every benchmark program measures with, and how it gives up.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

[[noreturn]] inline void fail(const std::string &what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A memory figure of this process in kB from /proc/self/status ("VmRSS",
// "VmHWM"), -1 when unknown.
inline long statusKb(const char *field)
{
    std::FILE *file = std::fopen("/proc/self/status", "r");
    if (!file)
        return -1;
    char line[256];
    char format[64];
    std::snprintf(format, sizeof format, "%s: %%ld kB", field);
    long kb = -1;
    while (std::fgets(line, sizeof line, file))
        if (std::sscanf(line, format, &kb) == 1)
            break;
    std::fclose(file);
    return kb;
}

// Peak resident memory of this process in kB (VmHWM), -1 when unknown.
inline long peakResidentKb()
{
    return statusKb("VmHWM");
}

}  // namespace bench
