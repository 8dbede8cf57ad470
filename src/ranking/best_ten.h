#pragma once

#include "model/design.h"
#include "ranking/rank_file.h"

namespace model {
class Window;
} // namespace model

namespace core {
struct Pimlet;
} // namespace core

namespace ranking {

namespace bestTen {
inline constexpr model::WindowName window{"Dialog3"};
inline constexpr int hideSlot = 3; // F5's order: model::WindowDesign::hideSlot
inline constexpr model::ControlName frame = model::windowFrame;
inline constexpr model::ControlName heading{"Label2"};
// One control array: the ten rows, fastest first, then the places written left of them
// (index 19 is the first place, 10 to 18 the second to the tenth).
inline constexpr model::ControlArray rows{"Label1", 0, 10};
inline constexpr model::ControlArray places{"Label1", 10, 10};
} // namespace bestTen

// The best-ten window "BEST10".
model::WindowDesign bestTenDesign();
void installBestTen(core::Pimlet& g);

// Puts the first ten of these lines into the window's value labels; rows without a line are
// left empty.
void fillBestTen(model::Window& window, const std::vector<std::string>& lines, DisplayMode mode);

// F2: the best ten as the file holds them, and the keys back to the main window. Nothing in
// the game state changes, so a result waiting for its name stays as it was.
void showBestTen(core::Pimlet& g);

} // namespace ranking
