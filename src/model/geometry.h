#pragma once

namespace model {

// Every place and size in the model is in twips, 1/1440 inch. The shell shows 15 twips as
// one logical pixel and leaves HiDPI scaling to the toolkit.
inline constexpr int twipsPerPixel = 15;

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
    int x = 0;
    int y = 0;
};

} // namespace model
