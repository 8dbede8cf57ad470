#pragma once

#include "model/design.h"

#include <cstdint>
#include <string>

namespace core {
struct Pimlet;
} // namespace core

namespace ui {

namespace pictureWindow {
inline constexpr model::WindowName window{"Dialog7"};
inline constexpr int hideSlot = 7; // F5's order: model::WindowDesign::hideSlot
inline constexpr model::ControlName image{"Image1"};
} // namespace pictureWindow

// The borderless picture window: one image that steps through 14 pictures as the player hits,
// shows a miss picture on a miss and an end picture when a game is complete.
model::WindowDesign pictureWindowDesign();
void installPictureWindow(core::Pimlet& g);

// Loads the file anew into the image, shown or hidden; the window keeps its size and place. A
// file that is missing or unreadable leaves the image empty and is reported once.
void setPicture(core::Pimlet& g, const std::string& fileName);

// The file a hit at this step shows; empty for a step outside the cycle.
std::string stepPictureName(std::int16_t step);

void pictureOnStart(core::Pimlet& g);  // F1: the first picture, the next hit shows the second
void pictureOnHit(core::Pimlet& g);    // every hit: the step's picture, on to the next step
void pictureOnMiss(core::Pimlet& g);   // every miss: the miss picture, the cycle starts over
void pictureOnFinish(core::Pimlet& g); // the completing hit: the end picture

// F6: shows the window sized to the first picture, or hides it; the keys stay on the main
// window either way.
void togglePictureWindow(core::Pimlet& g);

} // namespace ui
