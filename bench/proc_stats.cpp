/*
 * Reads a process's running totals from its text files under /proc. Every call opens those files
 * afresh and keeps nothing between calls, so a cost over time is the difference of two samples.
 * CPU time in nanoseconds and the switch counts are added up thread by thread, while the tick
 * count comes from one line for the whole process.
 */
#include "proc_stats.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace bench {

namespace {

// The colon must follow the key directly, so a longer name that starts with it doesn't match. The
// number ends at the first non-digit, such as the space before a unit; -1 means no such line or
// file.
std::int64_t fieldOf(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() &&
            line[key.size()] == ':')
            return std::stoll(line.substr(key.size() + 1));
    return -1;
}

std::int64_t firstNumber(const std::string& path) {
    std::ifstream in(path);
    std::int64_t v = 0;
    in >> v;
    return in ? v : 0;
}

// utime and stime are fields 14 and 15; the command name before them may hold spaces.
std::int64_t statTicksOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = all.rfind(')');
    if (close == std::string::npos) return 0;
    // Skips the bracket and the space after it, so the first word read is field 3.
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    std::int64_t utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return utime + stime;
}

} // namespace

ProcSample sampleProcess(pid_t pid) {
    ProcSample s;
    const std::string base = "/proc/" + std::to_string(pid);
    s.statTicks = statTicksOf(pid);
    DIR* tasks = opendir((base + "/task").c_str());
    if (!tasks) return s;
    while (const dirent* e = readdir(tasks)) {
        if (e->d_name[0] == '.') continue;
        const std::string task = base + "/task/" + e->d_name;
        s.cpuNs += firstNumber(task + "/schedstat");
        // A thread that ends during the walk yields -1 here, which must not lower the sum.
        s.voluntarySwitches +=
            std::max<std::int64_t>(0, fieldOf(task + "/status", "voluntary_ctxt_switches"));
        s.involuntarySwitches +=
            std::max<std::int64_t>(0, fieldOf(task + "/status", "nonvoluntary_ctxt_switches"));
    }
    closedir(tasks);
    return s;
}

Memory memoryOf(pid_t pid) {
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    return {fieldOf(status, "VmRSS"), fieldOf(status, "VmHWM")};
}

// Counts descriptors, so a file opened twice counts twice; -1 means the folder couldn't be opened.
int openFilesNamed(pid_t pid, std::string_view part) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(fds.c_str());
    if (!dir) return -1;
    int count = 0;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        char target[4096];
        const ssize_t n = readlink((fds + "/" + e->d_name).c_str(), target, sizeof target);
        // readlink adds no terminating zero, so the length has to come from n.
        if (n > 0 && std::string_view(target, static_cast<std::size_t>(n)).find(part) !=
                         std::string_view::npos)
            ++count;
    }
    closedir(dir);
    return count;
}

// At 100 ticks a second this gives 10 ms.
double msPerTick() {
    return 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace bench
