#pragma once

#include <array>
#include <string_view>

namespace core {
struct Pimlet;
} // namespace core

namespace ui {

// The five cells of one frame of the attract marquee, Label1 to Label5.
using MarqueeFrame = std::array<std::string_view, 5>;
inline constexpr int marqueeFrameCount = 14;
// After the last frame the marquee goes on from here: the opening frames show only once.
inline constexpr int marqueeLoopStart = 3;

extern const std::array<MarqueeFrame, marqueeFrameCount> marqueeFrames;

// Tick of Timer4: PUSH F1 KEY runs through the cells until the first game starts.
void marqueeTick(core::Pimlet& g);

} // namespace ui
