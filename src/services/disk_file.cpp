/*
 * Carries the system-independent half of file access: a timed lock loop and a bounded read, built
 * on the single-step tryLock() and readSome(), and the pair that makes and recognises temporary
 * names. The pause used between lock tries first runs the calling thread's own callback.
 */
#include "services/disk_file.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

namespace services {

namespace {
thread_local std::function<void()> whilePausing;
} // namespace

void setPauseBetweenTries(std::function<void()> keepGoing) {
    whilePausing = std::move(keepGoing);
}

void pauseBetweenTries() {
    if (whilePausing) whilePausing();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool DiskFile::sameAs(const DiskFile& other) const {
    return device_ == other.device_ && identity_ == other.identity_;
}

bool DiskFile::lock() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMillis);
    // The deadline is looked at only after a try, so at least one is made; Failed ends the loop at
    // once, as waiting would not help.
    for (;;) {
        const LockTry got = tryLock();
        if (got != LockTry::Busy) return got == LockTry::Taken;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pauseBetweenTries();
    }
}

std::optional<std::string> DiskFile::readAll() {
    std::string bytes;
    char block[16384];
    for (;;) {
        const long n = readSome(block, sizeof block);
        if (n < 0) return std::nullopt;
        if (n == 0) return bytes;
        bytes.append(block, static_cast<std::size_t>(n));
        // The file may have grown since it was opened.
        if (bytes.size() > maxTextFileBytes) return std::nullopt;
    }
}

std::string temporaryNameOf(std::string_view name, std::uint32_t token) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(token));
    std::string file = ".";
    file += name;
    file += '.';
    file += hex;
    file += ".new";
    return file;
}

bool isTemporaryOf(std::string_view file, std::string_view name) {
    // For the name "a.txt" that is 1 + 5 + 1 + 8 + 4 = 19. Checking it first keeps every index
    // below in range: tail is then exactly 13 characters.
    const std::size_t size = 1 + name.size() + 1 + 8 + 4;
    if (file.size() != size || file[0] != '.' || file.substr(1, name.size()) != name) return false;
    const std::string_view tail = file.substr(1 + name.size());
    if (tail[0] != '.' || tail.substr(9) != ".new") return false;
    // Lower case only, as %08x writes them.
    for (const char c : tail.substr(1, 8))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

} // namespace services
