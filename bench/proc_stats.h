#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string_view>

namespace bench {

// What /proc tells about one running process, summed over all its threads.
struct ProcSample {
    std::int64_t cpuNs = 0;     // on-CPU time, user + system (schedstat)
    std::int64_t statTicks = 0; // utime + stime of /proc/PID/stat, in clock ticks
    std::int64_t voluntarySwitches = 0;
    std::int64_t involuntarySwitches = 0;
};

struct Memory {
    std::int64_t rssKb = -1; // VmRSS
    std::int64_t hwmKb = -1; // VmHWM
};

ProcSample sampleProcess(pid_t pid);
Memory memoryOf(pid_t pid);
// How many of the process's open files have a name holding the text (its databases, say).
int openFilesNamed(pid_t pid, std::string_view part);
// Milliseconds per clock tick of /proc/PID/stat.
double msPerTick();

} // namespace bench
