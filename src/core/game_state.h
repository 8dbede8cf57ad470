#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace core {

// The state record of the main window, shared by every handler for the life of the process.
// Counters are signed 16-bit and stop at their largest value; everything starts at 0 or empty.
struct GameState {
    std::array<std::string, 51> letters;
    std::int16_t cursor = 0;
    std::int16_t missCount = 0;
    std::int16_t combo = 0;
    std::int16_t maxCombo = 0;
    std::int16_t countdown = 0;
    std::int16_t beepOff = 0;
    std::int16_t pictureStep = 0;
    std::int16_t pictureShown = 0;

    std::int16_t minutes = 0;
    std::int16_t seconds = 0;
    std::int16_t tenths = 0;
    std::int16_t elapsedTenths = 0;
    std::string timeText;

    std::array<std::string, 101> rankLines;
    std::array<std::int16_t, 101> rankKeys{};
    std::array<std::int16_t, 101> sortedKeys{};
    std::int16_t lineCount = 0;
    std::int16_t rankIndex = 0;

    std::int16_t marqueeFrame = 0;

    // F5's record, by hide slot, of each window it hid: grown to the slots it meets. `shown`
    // stays 1 once a hide found the window visible. Slot 0, the main window, keeps its size
    // as well as its place.
    struct SavedPlace {
        std::int16_t shown = 0;
        float top = 0;
        float left = 0;
        float height = 0;
        float width = 0;
    };
    std::vector<SavedPlace> savedPlaces;
    std::int16_t allHidden = 0; // 1 from a hide to the next restore
    std::int16_t blinkDark = 0;

    // Drag state of a borderless window; the main window's lives here, the picture window
    // keeps one of its own.
    // Places and pointer values are 32-bit: a window on a desktop wider than 2184 px lies
    // beyond 32767 twips and must still drag.
    struct Drag {
        std::int16_t dragging = 0;
        std::int32_t dragStartX = 0;
        std::int32_t dragStartY = 0;
        std::int32_t dragLeft = 0;
        std::int32_t dragTop = 0;
    };
    Drag drag;
};

// Counters that a held key can push without limit stop at the top of their range.
inline std::int16_t bumped(std::int16_t v) {
    return v < INT16_MAX ? static_cast<std::int16_t>(v + 1) : v;
}

} // namespace core
