#pragma once

#include "services/display.h"
#include "services/services.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace testkit {

class CountingBeeper final : public services::Beeper {
public:
    void prepare() override { ++preparations; }
    void beep() override { ++beeps; }
    int beeps = 0;
    int preparations = 0;
};

// Records the quit instead of ending the test program.
class RecordingProcess final : public services::Process {
public:
    void quitNow() override { ++quits; }
    void endBySignal(int signal) override { endedBy.push_back(signal); }
    int quits = 0;
    std::vector<int> endedBy; // the signals, in order
};

// Files in memory, as bytes; `failWrites` makes every replacement fail, as a full disk does,
// and `lockHeld` every update, as another copy of the game that holds the lock too long does.
class MemoryFiles final : public services::TextFiles {
public:
    std::optional<std::vector<std::string>> readLines(const std::string& name) override;
    bool replaceLines(const std::string& name, const std::vector<std::string>& lines) override;
    bool updateLines(const std::string& name, const LineUpdate& update) override;
    bool exists(const std::string& name) override {
        return bytes.count(name) != 0 || unreadable.count(name) != 0;
    }

    std::map<std::string, std::string> bytes;
    std::set<std::string> unreadable;
    bool failWrites = false;
    bool lockHeld = false;
    int reads = 0;
    int writes = 0;
    int updates = 0; // replacements made under the lock
};

// Pictures by name with their size in pixels; a name not in the table is missing.
class FakePictures final : public services::Pictures {
public:
    FakePictures();
    model::PicturePtr load(const std::string& name) override;

    std::map<std::string, std::pair<int, int>> sizes;
    std::vector<std::string> loads;
};

// A sequence of values, repeated; the re-seeds are counted.
class ScriptedRandom final : public services::Random {
public:
    float next() override;
    void reseedFromClock() override { ++reseeds; }

    std::vector<float> values{0.0f};
    std::size_t position = 0;
    int reseeds = 0;
};

// Display servers that answer where the test says; every address asked is kept.
class FakeDisplayProbe final : public services::DisplayProbe {
public:
    bool x11Answers(const std::string& display) override {
        asked.push_back(display);
        return answering.count(display) != 0;
    }
    bool waylandAnswers(const std::string& socketPath) override {
        asked.push_back(socketPath);
        return answering.count(socketPath) != 0;
    }
    std::set<std::string> answering;
    std::vector<std::string> asked;
};

class RecordingDiagnostics final : public services::Diagnostics {
public:
    void warn(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// Games kept in memory; `figures` is what the statistics read, `failWrites` fails every record.
class MemoryHistory final : public services::History {
public:
    bool record(const services::GameRecord& game) override {
        if (failWrites) return false;
        games.push_back(game);
        return true;
    }
    std::optional<services::Statistics> statistics() override {
        ++reads;
        // A late answer is taken.
        if (answered) answered = underway = false;
        return figures;
    }
    std::string whyUnreadable() const override { return figures ? "" : unreadable; }
    void finish() override { finishedWith.push_back(games.size()); }
    void readAhead() override { ++readsAhead; }
    bool readUnderway() const override { return underway; }
    bool answerWaiting() const override { return underway && answered; }

    std::vector<services::GameRecord> games;
    std::vector<std::size_t> finishedWith; // the games stored at each finish()
    std::optional<services::Statistics> figures = services::Statistics{};
    std::string unreadable = "pimlet.sqlite: disk I/O error";
    bool failWrites = false;
    int reads = 0;      // statistics() called
    int readsAhead = 0; // readAhead() called
    // A read that did not answer in time is underway until a statistics() after its answer.
    bool underway = false;
    bool answered = false;
};

// The fakes of every service, handed to the game as one bundle.
struct FakeServices {
    services::Services services() { return services(history); }
    // The same with another history, such as a real database.
    services::Services services(services::History& kept) {
        return {beeper, process, files, pictures, random, diagnostics, kept};
    }

    CountingBeeper beeper;
    RecordingProcess process;
    MemoryFiles files;
    FakePictures pictures;
    ScriptedRandom random;
    RecordingDiagnostics diagnostics;
    MemoryHistory history;
};

} // namespace testkit
