/*
 * Checks where a window is placed among others on a screen. The cases are written in pixels and
 * turned into twips. For each, the test asks for a client rectangle, widens it by the room its
 * frame takes, and adds up how much of the other windows that frame covers. Some cases set only
 * limits; others name the one right place.
 */
#include "model/clear_place.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace model;

namespace {

constexpr int px = twipsPerPixel;

Rect pixels(int left, int top, int width, int height) {
    return {left * px, top * px, width * px, height * px};
}

// Overlap of two rectangles as an area. Rectangles that touch or lie apart have a width or height
// of zero or less and count as 0, so two negative sides cannot multiply into a positive area. The
// product is taken in 64 bits because twips squared soon pass the range of an int.
std::int64_t covered(const Rect& a, const Rect& b) {
    const std::int64_t w = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
    const std::int64_t h = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

Rect outer(const Rect& client, FrameRoom f) {
    return {client.left - f.left, client.top - f.top, client.width + f.left + f.right,
            client.height + f.top + f.bottom};
}

// The strip, the picture window and the keyboard where their designs put them, with their
// frames (the keyboard's title bar), in pixels.
const std::vector<Rect> gameWindows = {pixels(505, 422, 184, 71), pixels(469, 494, 100, 100),
                                       pixels(511, 567, 283, 147)};

TEST(ClearPlace, OpensClearOfTheOtherWindowsWhereTheScreenHasRoomElseCoveringTheLeast) {
    struct Case {
        const char* what;
        Rect screen;
        Rect size;
        std::vector<Rect> others;
        std::int64_t coveredAtMost; // in square twips
        Rect expected;              // the client area, when one place alone is right
    };
    const Rect statistics = pixels(0, 0, 1032, 660);
    // With titleBarRoom the frame of 1032 x 660 is 1044 x 696. Centred on 1920 x 1080 that frame
    // starts at 438, 192, and the client area 6 and 30 further in, at 444, 222.
    const Case cases[] = {
        {"no other window: centred, with its frame",
         pixels(0, 0, 1920, 1080),
         statistics,
         {},
         0,
         pixels(444, 222, 1032, 660)},
        {"a wide screen: beside the game's windows",
         pixels(0, 0, 1920, 1080),
         statistics,
         gameWindows,
         0,
         {}},
        {"a tall screen: above or below them",
         pixels(0, 0, 1200, 1920),
         statistics,
         gameWindows,
         0,
         {}},
        {"1280 x 1024: no room, the least covered at the top",
         pixels(0, 0, 1280, 1024),
         statistics,
         gameWindows,
         covered(pixels(0, 0, 1044, 696), gameWindows[0]) +
             covered(pixels(0, 0, 1044, 696), gameWindows[1]) +
             covered(pixels(0, 0, 1044, 696), gameWindows[2]),
         {}},
        {"larger than the screen: its top left corner on it", pixels(0, 0, 800, 600), statistics,
         gameWindows, INT64_MAX, pixels(6, 30, 1032, 660)},
    };
    for (const Case& c : cases) {
        const Rect placed = clearPlace(c.screen, c.size, titleBarRoom, c.others);
        const Rect frame = outer(placed, titleBarRoom);
        EXPECT_EQ(placed.width, c.size.width) << c.what;
        EXPECT_EQ(placed.height, c.size.height) << c.what;
        std::int64_t total = 0;
        for (const Rect& o : c.others)
            total += covered(frame, o);
        EXPECT_LE(total, c.coveredAtMost) << c.what;
        // A limit of INT64_MAX marks the window larger than the screen, whose frame cannot lie
        // inside it.
        if (c.coveredAtMost != INT64_MAX) {
            EXPECT_GE(frame.left, c.screen.left) << c.what;
            EXPECT_GE(frame.top, c.screen.top) << c.what;
            EXPECT_LE(frame.left + frame.width, c.screen.left + c.screen.width) << c.what;
            EXPECT_LE(frame.top + frame.height, c.screen.top + c.screen.height) << c.what;
        }
        // An expected rectangle left empty has width 0 and is not compared.
        if (c.expected.width) {
            EXPECT_EQ(placed, c.expected) << c.what;
        }
    }
}

} // namespace
