// Fills a history database with games of realistic keystrokes, for timing what reads it.
//
//   pimlet_history_fill FOLDER GAMES [SEED [READS]]
//
// Adds GAMES games (about 57 keystrokes each, one in four a practice game) to
// FOLDER/pimlet.sqlite, making it if need be, and prints how many games and keystrokes it holds
// afterwards and how long a fresh store takes to read the statistics (opening the file
// included): the median of READS reads (default 15), each by a store of its own. The same seed
// gives the same games; a second fill adds to the first.
#include "history_games.h"

#include "services/sqlite_history.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

class PrintedDiagnostics final : public services::Diagnostics {
public:
    void warn(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5 || std::atoi(argv[2]) < 0 || (argc > 4 && std::atoi(argv[4]) < 1)) {
        std::fprintf(stderr, "usage: pimlet_history_fill FOLDER GAMES [SEED [READS]]\n");
        return 2;
    }
    const int reads = argc > 4 ? std::atoi(argv[4]) : 15;
    const std::filesystem::path folder = argv[1];
    const int count = std::atoi(argv[2]);
    const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    PrintedDiagnostics diagnostics;
    services::SqliteHistory history(folder / services::historyFileName, diagnostics);
    const auto before = history.statistics();
    if (!before) return 1;
    const auto start = std::chrono::steady_clock::now();
    // A thousand games a transaction: quick, and a fill cut short keeps what it wrote.
    constexpr int batch = 1000;
    for (int done = 0; done < count; done += batch) {
        const int n = std::min(batch, count - done);
        if (!history.recordAll(bench::realisticGames(n, seed + done, before->games + done)))
            return 1;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    // The figures read by a store of its own each time, as a program just started reads them.
    std::optional<services::Statistics> after;
    std::vector<double> readMs;
    for (int i = 0; i < reads; ++i) {
        services::SqliteHistory reader(history.file(), diagnostics);
        const auto readStart = std::chrono::steady_clock::now();
        after = reader.statistics();
        readMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - readStart)
                .count());
        if (!after) return 1;
    }
    std::sort(readMs.begin(), readMs.end());
    std::printf("%s: %d games, %lld keystrokes (%d added in %lld ms); statistics read in %.2f "
                "ms (median of %d reads, %.2f to %.2f)\n",
                history.file().string().c_str(), after->games,
                static_cast<long long>(after->keystrokes), count, static_cast<long long>(ms),
                readMs[readMs.size() / 2], reads, readMs.front(), readMs.back());
    return 0;
}
