#pragma once

#include <memory>
#include <string>

namespace model {

// A loaded picture: its natural size in twips and the decoded pixels, which only the shell
// looks into.
struct Picture {
    std::string name;
    int widthTwips = 0;
    int heightTwips = 0;
    std::shared_ptr<const void> pixels;
};

using PicturePtr = std::shared_ptr<const Picture>;

} // namespace model
