/*
 * Chooses where a window goes by trying a short list of left edges against a list of top edges and
 * scoring each pair by the area of other windows it covers, then by its distance from the centre.
 * The search works on the outer rectangle, frame included, and the frame is taken off again at the
 * end.
 */
#include "model/clear_place.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace model {

namespace {

// Rectangles that lie apart give a negative side. Both sides are tested, since two negative ones
// would multiply to a positive area.
std::int64_t overlap(const Rect& a, const Rect& b) {
    const std::int64_t w = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
    const std::int64_t h = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

} // namespace

Rect clearPlace(Rect screen, Rect size, FrameRoom frame, const std::vector<Rect>& others) {
    const int outerWidth = size.width + frame.left + frame.right;
    const int outerHeight = size.height + frame.top + frame.bottom;
    // The outer left edges worth trying: the screen's edges, the centre, and beside each
    // window; the same for the top edges. The best place always stands on one of them.
    const int rightmost = screen.left + std::max(0, screen.width - outerWidth);
    const int lowest = screen.top + std::max(0, screen.height - outerHeight);
    const int centreLeft = screen.left + std::max(0, (screen.width - outerWidth) / 2);
    const int centreTop = screen.top + std::max(0, (screen.height - outerHeight) / 2);
    std::vector<int> lefts{screen.left, rightmost, centreLeft};
    std::vector<int> tops{screen.top, lowest, centreTop};
    for (const Rect& o : others) {
        lefts.push_back(o.left - outerWidth);
        lefts.push_back(o.left + o.width);
        tops.push_back(o.top - outerHeight);
        tops.push_back(o.top + o.height);
    }
    Rect best;
    std::int64_t bestCovered = std::numeric_limits<std::int64_t>::max();
    std::int64_t bestDistance = 0;
    for (int left : lefts) {
        // Pulled back onto the screen: a window flush with the left edge proposes a place beyond
        // it, which becomes the left edge itself.
        left = std::clamp(left, screen.left, rightmost);
        for (int top : tops) {
            top = std::clamp(top, screen.top, lowest);
            const Rect outer{left, top, outerWidth, outerHeight};
            // An area where two of the others overlap each other counts twice here.
            std::int64_t covered = 0;
            for (const Rect& o : others)
                covered += overlap(outer, o);
            const std::int64_t dx = left - centreLeft, dy = top - centreTop;
            const std::int64_t distance = dx * dx + dy * dy;
            if (covered < bestCovered || (covered == bestCovered && distance < bestDistance)) {
                best = outer;
                bestCovered = covered;
                bestDistance = distance;
            }
        }
    }
    return {best.left + frame.left, best.top + frame.top, size.width, size.height};
}

} // namespace model
