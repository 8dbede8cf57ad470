// Runs the game for hours of virtual time the way a player with a stuck key, a restless finger
// on F5 to F7 and a thousand games would, and checks on the way that no counter leaves its
// range, the model and the heap stay flat, every game's result lands in the ranking file as
// its place says, and the file is well-formed at the end.
//
//   soak [minutes per key phase] [F5/F6/F7 presses] [games]     (defaults: 3, 3000, 200)
//   soak 60 10000 1000                                          (the full run)

#include "core/completion.h"
#include "core/form1.h"
#include "core/pimlet.h"
#include "ranking/name_entry.h"
#include "ranking/save_failed.h"
#include "ranking_content.h"
#include "session.h"

#include "ranking/rank_file.h"
#include "services/codepage.h"
#include "services/text_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <random>
#include <stdexcept>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIMLET_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PIMLET_ASAN 1
#endif
#ifdef PIMLET_ASAN
// The sanitizer's own count of the heap in use (its allocator replaces malloc's).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using model::Millis;
using reliability::Session;

namespace {

constexpr Millis repeatMs = 33; // a held key repeats about 30 times a second

std::size_t heapInUse() {
#ifdef PIMLET_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd; // large blocks are mapped on their own

#endif
}

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what);
}

void check(bool ok, const std::string& what) {
    if (!ok) fail(what);
}

// The ranges the game keeps its counters in, whatever the player does.
void checkState(Session& session) {
    const core::GameState& s = session.state();
    check(s.cursor >= 0 && s.cursor <= 51, "cursor " + std::to_string(s.cursor));
    check(s.missCount >= 0 && s.combo >= 0 && s.maxCombo >= 0, "a negative count");
    check(s.maxCombo >= s.combo, "the longest run is shorter than the current one");
    check(s.countdown >= -1 && s.countdown <= 3, "countdown " + std::to_string(s.countdown));
    check(s.marqueeFrame >= 0 && s.marqueeFrame <= 13, "marquee frame");
    check(s.pictureStep >= 0 && s.pictureStep <= 13, "picture step");
    check(s.elapsedTenths >= 0 && s.minutes >= 0 && s.seconds >= 0 && s.seconds < 60 &&
              s.tenths >= 0 && s.tenths < 10,
          "stopwatch " + s.timeText);
    check(s.blinkDark == 0 || s.blinkDark == 1, "blink phase");
    check(s.allHidden == 0 || s.allHidden == 1, "hidden flag");
    const std::vector<model::Registered> slots = session.ui().hideSlots();
    check(!slots.empty() &&
              s.savedPlaces.size() <= static_cast<std::size_t>(slots.back().hideSlot) + 1,
          "F5 saved places for more slots than the windows have");
    check(s.lineCount >= 0 && s.lineCount <= 101, "line count");
    check(s.rankIndex >= 0 && s.rankIndex <= 101, "rank index");
}

// Samples the heap and the model once a phase has warmed up and again at its end: what a
// phase repeats a thousand times must not make either grow.
class FlatnessWatch {
public:
    explicit FlatnessWatch(Session& session) : session_(session) {}
    void warmedUp() {
        heap_ = heapInUse();
        model_ = session_.modelEntries();
    }
    void phaseEnds(const char* phase) {
        const std::size_t heap = heapInUse(), model = session_.modelEntries();
        std::printf("  %-28s heap %8zu -> %8zu bytes, model %6zu -> %6zu\n", phase, heap_, heap,
                    model_, model);
        // Some slack for allocator bookkeeping and texts of another length.
        check(heap <= heap_ + 64 * 1024, std::string(phase) + ": the heap grew");
        check(model <= model_, std::string(phase) + ": the model grew");
        // The longest name the games type is 300 characters.
        check(session_.longestText() <= 400, std::string(phase) + ": a text keeps growing");
    }

private:
    Session& session_;
    std::size_t heap_ = 0;
    std::size_t model_ = 0;
};

// Characters a held key or a cat on the keyboard sends: letters, digits, punctuation, a
// Japanese character, controls, NUL (which a literal of the suffix s keeps).
using namespace std::string_literals;
const std::u16string heldKeys = u"aqz7#~ \b\r\t\x1b\x7f\u3042\uff21\u0000"s;

void holdKeys(Session& session, Millis length, std::mt19937_64& random,
              const std::function<void(Millis)>& every) {
    for (Millis t = 0; t < length; t += repeatMs) {
        const char16_t c = heldKeys[random() % heldKeys.size()];
        session.key(c >= u'a' && c <= u'z' ? c - u'a' + 'A' : 0, c);
        session.advance(repeatMs);
        if (every) every(t);
        if (t % 1000 < repeatMs) checkState(session);
    }
}

void attract(Session& session, Millis length, std::mt19937_64& random) {
    FlatnessWatch watch(session);
    holdKeys(session, length, random, [&](Millis t) {
        if (t == 10 * repeatMs * 30) watch.warmedUp();
    });
    check(session.timers().timer(core::mainWindow::marqueeTimer).enabled(),
          "the marquee stopped in the attract phase");
    watch.phaseEnds("attract, keys held");
}

void countdowns(Session& session, Millis length, std::mt19937_64& random) {
    FlatnessWatch watch(session);
    // F1 held as long as letters, then pressed again each time the countdown is nearly over.
    for (Millis t = 0; t < length / 2; t += repeatMs) {
        session.key(reliability::keyF1);
        session.advance(repeatMs);
        if (t == 300 * repeatMs) watch.warmedUp();
        if (t % 1000 < repeatMs) checkState(session);
    }
    holdKeys(session, length / 2, random, [&](Millis t) {
        if (t % 3000 < repeatMs) session.key(reliability::keyF1);
    });
    watch.phaseEnds("countdowns, F1 and keys held");
}

std::string independentRecord(const core::GameState& s) {
    char fixed[64];
    std::snprintf(fixed, sizeof fixed, "%04d %s %03d %02d", std::min<int>(s.elapsedTenths, 9999),
                  s.timeText.c_str(), s.missCount, s.maxCombo);
    return fixed;
}

std::vector<std::string> rankingLines(services::TextFiles& files) {
    const auto lines = files.readLines(ranking::rankFileName);
    check(lines.has_value(), "the ranking file cannot be read");
    return *lines;
}

// One game held on a wrong key for the whole length: misses and the stopwatch run to their
// ends; the game is then finished and stored slower than every record.
void heldGame(Session& session, Millis length, std::mt19937_64& random,
              services::TextFiles& files) {
    FlatnessWatch watch(session);
    session.key(reliability::keyF1);
    session.advance(4000);
    holdKeys(session, length, random, [&](Millis t) {
        if (t == 300 * repeatMs) watch.warmedUp();
    });
    watch.phaseEnds("one game, a wrong key held");
    session.typeRestOfGame(repeatMs);
    checkState(session);
    const core::GameState& s = session.state();
    check(session.visible(core::resultsWindow::window), "the held game did not finish");
    if (length >= 3277 * 1000) check(s.elapsedTenths == INT16_MAX, "the stopwatch did not stop");
    if (length >= 1100 * 1000) check(s.missCount == INT16_MAX, "misses did not stop counting");
    if (s.elapsedTenths > 9999)
        check(rankingLines(files).back() == independentRecord(s),
              "the slowest game is not the ranking's last line");
    session.finishGame("");
}

void toggles(Session& session, int presses, std::mt19937_64& random) {
    FlatnessWatch watch(session);
    for (int i = 0; i < presses; ++i) {
        session.key(116 + static_cast<int>(random() % 3)); // F5, F6, F7
        session.advance(static_cast<Millis>(random() % 300));
        if (random() % 4 == 0) session.key('A', u'a');
        if (i == presses / 10) watch.warmedUp();
        if (i % 50 == 0) checkState(session);
    }
    // Everything back before the games, from a restore of its own: every window a hide found
    // open is open again.
    if (session.state().allHidden == 0) session.key(116);
    session.key(116);
    check(session.visible(core::mainWindow::window) && session.game().form1().width() == 2760,
          "the main window did not come back from F5");
    const std::vector<core::GameState::SavedPlace>& saved = session.state().savedPlaces;
    for (const model::Registered& w : session.ui().hideSlots()) {
        const auto slot = static_cast<std::size_t>(w.hideSlot);
        check(slot >= saved.size() || saved[slot].shown == 0 || session.visible(w.name),
              std::string(w.name.name) + " did not come back from F5");
    }
    watch.phaseEnds("F5, F6, F7 pressed");
}

const std::string names[] = {
    "",
    "abc",
    "\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E", // 山田太郎
    "<b>bold</b> &amp;",
    "tab\there",
    "line\r\nbreak",
    "\xF0\x9F\x98\x80 emoji",
    std::string(300, 'w'),
};

struct Outcomes {
    int named = 0, announced = 0, storedLast = 0;
};

// Games at every pace, each placed: a best-ten result is named and must stand in the file
// with its name, a place 11 to 100 leaves the file as it was, a slower one is its last line.
Outcomes games(Session& session, int count, std::mt19937_64& random, services::TextFiles& files) {
    FlatnessWatch watch(session);
    Outcomes outcomes;
    for (int i = 0; i < count; ++i) {
        if (i == count / 10) watch.warmedUp();
        const std::vector<std::string> before = rankingLines(files);
        // The last pace is a player who walks away: over 1000 seconds, the slowest key there is.
        const Millis paces[] = {20, 40, 60, 100, 150, 250, 400, 1200, 2500, 20000};
        session.playGame(paces[random() % std::size(paces)], static_cast<int>(random() % 20));
        const core::GameState& s = session.state();
        checkState(session);
        check(session.visible(core::resultsWindow::window),
              "game " + std::to_string(i) + " did not finish");
        const std::string record = independentRecord(s);
        const std::string& name = names[random() % std::size(names)];
        const bool asked = session.visible(ranking::nameEntry::window);
        session.finishGame(name);
        check(!session.visible(ranking::saveFailed::window), "a result could not be stored");
        const std::vector<std::string> after = rankingLines(files);
        check(after.size() == 101, "the ranking file does not hold 101 lines");
        if (asked) {
            ++outcomes.named;
            check(after[static_cast<std::size_t>(s.rankIndex)] ==
                      record + " " + ranking::storedName(name),
                  "a named result is not at its place: " + record);
        } else if (s.rankIndex < 100) {
            ++outcomes.announced;
            check(after == before, "a result in places 11 to 100 changed the file");
        } else {
            ++outcomes.storedLast;
            check(after.back() == record, "the slowest result is not the last line");
        }
    }
    watch.phaseEnds("games played to the end");
    return outcomes;
}

bool fixedFieldsWellFormed(const std::string& line) {
    if (line.rfind("9999 --:--:-- --- --", 0) == 0) return line.size() == 20;
    auto digits = [&](std::size_t from, std::size_t n) {
        return line.size() >= from + n && std::all_of(line.begin() + static_cast<long>(from),
                                                      line.begin() + static_cast<long>(from + n),
                                                      [](char c) { return c >= '0' && c <= '9'; });
    };
    return digits(0, 4) && line.compare(4, 1, " ") == 0 && digits(5, 2) &&
           line.compare(7, 1, ":") == 0 && digits(8, 2) && line.compare(10, 2, ":0") == 0 &&
           digits(12, 1) && line.compare(13, 1, " ") == 0 && digits(14, 3);
}

void checkFinalFile(const std::filesystem::path& file) {
    const auto bytes = reliability::readBytes(file);
    check(bytes.has_value(), "no ranking file at the end");
    const auto lines = reliability::crLfLines(*bytes);
    check(lines && lines->size() == 101, "the ranking file is not 101 lines ending CR LF");
    for (std::size_t i = 0; i < lines->size(); ++i) {
        check(fixedFieldsWellFormed((*lines)[i]),
              "line " + std::to_string(i + 1) + " is not a record: " + (*lines)[i]);
        if (i > 0 && i < 100)
            check(ranking::keyOf((*lines)[i - 1]) <= ranking::keyOf((*lines)[i]),
                  "the ranking is not in order at line " + std::to_string(i + 1));
    }
}

} // namespace

int main(int argc, char** argv) {
    const long minutes = argc > 1 ? std::atol(argv[1]) : 3;
    const int presses = argc > 2 ? std::atoi(argv[2]) : 3000;
    const int gameCount = argc > 3 ? std::atoi(argv[3]) : 200;
    const Millis length = minutes * 60 * 1000;

    reliability::ScratchFolder folder("soak");
    services::DiskTextFiles files(folder.path());
    std::array<std::string, ranking::rankLineCount> first;
    first.fill(ranking::placeholderLine);
    if (!ranking::writeRankFile(files, first)) return 1;

    std::mt19937_64 random(20240501);
    Session session(&files);
    try {
        std::printf("soak: %ld virtual minutes per key phase, %d F5/F6/F7 presses, %d games\n",
                    minutes, presses, gameCount);
        attract(session, length, random);
        countdowns(session, length, random);
        heldGame(session, length, random, files);
        toggles(session, presses, random);
        const Outcomes o = games(session, gameCount, random, files);
        checkFinalFile(folder.path() / ranking::rankFileName);
        const double hours = static_cast<double>(session.timers().now()) / 3600000.0;
        std::printf("soak passed: %.1f virtual hours, %llu timer ticks; games: %d named, %d "
                    "announced in places 11 to 100, %d stored last\n",
                    hours, static_cast<unsigned long long>(session.timers().ticksDelivered()),
                    o.named, o.announced, o.storedLast);
        std::printf("  %ld warnings\n", session.warnings());
        if (gameCount >= 100 && (o.named == 0 || o.announced == 0 || o.storedLast == 0))
            fail("the games did not reach every outcome");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FAIL at %lld ms of virtual time: %s\n",
                     static_cast<long long>(session.timers().now()), e.what());
        return 1;
    }
    return 0;
}
