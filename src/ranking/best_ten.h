#pragma once

#include "core/pimlet.h"
#include "ranking/rank_file.h"

namespace ranking {

// The best-ten window "BEST10".
platform::WindowDesign bestTenDesign();
void installBestTen(core::Pimlet& g);

// Puts the first ten of these lines into the window's value labels; rows without a line are
// left empty.
void fillBestTen(platform::Window& bestTen, const std::vector<std::string>& lines,
                 DisplayMode mode);

// F2: the best ten as the file holds them, and the keys back to the main window. Nothing in
// the game state changes, so a result waiting for its name stays as it was.
void showBestTen(core::Pimlet& g);

} // namespace ranking
