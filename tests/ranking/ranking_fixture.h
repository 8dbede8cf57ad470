#pragma once

#include "core/completion.h"
#include "core/form1.h"
#include "ranking/name_entry.h"
#include "ranking/rank_file.h"
#include "services/text_files.h"
#include "support/game_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace testkit {

// MM:SS:0T as the stopwatch writes it.
inline std::string timeTextOf(int tenths) {
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:0%d", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}

// A stored record: key, time, misses, longest run and a name.
inline std::string storedLine(int tenths, const std::string& name) {
    return ranking::recordLine(static_cast<std::int16_t>(tenths), timeTextOf(tenths), 1, 10) + " " +
           name;
}

// A file of `count` named records, 10 s, 11 s, 12 s and so on: "p0" is the fastest, the
// eleventh record "p10" takes 20 s and the 101st "p100" 110 s.
inline std::vector<std::string> ladder(int count = 101) {
    std::vector<std::string> lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.push_back(storedLine(100 + 10 * i, std::string("p").append(std::to_string(i))));
    return lines;
}

class RankingFixture : public GameFixture {
protected:
    void store(const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& line : lines)
            bytes += line + "\r\n";
        files.bytes[ranking::rankFileName] = bytes;
    }
    std::string fileBytes() { return files.bytes[ranking::rankFileName]; }
    std::vector<std::string> stored() { return services::splitLines(fileBytes()); }

    // A game completes with this result, as the 51st hit completes it.
    void complete(int tenths, int misses = 3, int longestRun = 12) {
        core::GameState& s = state;
        s.elapsedTenths = static_cast<std::int16_t>(tenths);
        s.timeText = timeTextOf(tenths);
        s.missCount = static_cast<std::int16_t>(misses);
        s.maxCombo = static_cast<std::int16_t>(longestRun);
        s.cursor = 51;
        core::completeGame(game);
    }

    // The player's typing in the name box, as the shell reports it.
    void typeName(const std::string& name) {
        ui.window(ranking::nameEntry::window)
            .control(ranking::nameEntry::nameBox)
            .takeTypedText(name);
    }
    void clickOk() {
        ui.click(ranking::nameEntry::window, model::Surface::of(ranking::nameEntry::ok));
    }
    void enterInName() {
        ui.keyDown(ranking::nameEntry::window, std::string(ranking::nameEntry::nameBox.name),
                   {13, 0});
    }
    std::string place() { return caption(ranking::nameEntry::window, ranking::nameEntry::frame); }
    bool mainEnabled() { return ui.window(core::mainWindow::window).enabled(); }
};

} // namespace testkit
