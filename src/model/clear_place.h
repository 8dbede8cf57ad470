#pragma once

#include "model/geometry.h"

#include <vector>

namespace model {

// Room the desktop's frame takes round a window with a title bar, beyond its client area:
// the title bar above, a border on the other sides. The game cannot know the window
// manager's frame before the window is shown; these are what the common ones draw.
struct FrameRoom {
    int top = 0, left = 0, right = 0, bottom = 0;
};
inline constexpr FrameRoom titleBarRoom{30 * twipsPerPixel, 6 * twipsPerPixel, 6 * twipsPerPixel,
                                        6 * twipsPerPixel};

// The client area of a window the game places itself, `size` with `frame` round it, on a
// screen of `screen`: where its frame covers none of the windows `others` (each already with
// its own frame), the nearest to the centre of the screen such place; where there is none,
// the place that covers the least of them, and of those the nearest to the centre. A window
// larger than the screen stands at its top left corner.
Rect clearPlace(Rect screen, Rect size, FrameRoom frame, const std::vector<Rect>& others);

} // namespace model
