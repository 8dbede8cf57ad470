#pragma once

#include <cstdint>

namespace model {

// A colour as the game writes it: either an RGB value (red + 256 green + 65536 blue) or a
// system colour code 0x80000000 + n that stands for the desktop's current colour n.
struct Colour {
    std::uint32_t code = 0;

    static constexpr Colour rgb(int r, int g, int b) {
        return {static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
                static_cast<std::uint32_t>(b) << 16};
    }
    static constexpr Colour system(int index) {
        return {0x80000000u | static_cast<std::uint32_t>(index)};
    }

    constexpr bool isSystem() const { return (code & 0x80000000u) != 0; }
    constexpr int systemIndex() const { return static_cast<int>(code & 0xFFu); }
    constexpr int red() const { return static_cast<int>(code & 0xFFu); }
    constexpr int green() const { return static_cast<int>(code >> 8 & 0xFFu); }
    constexpr int blue() const { return static_cast<int>(code >> 16 & 0xFFu); }

    friend constexpr bool operator==(Colour, Colour) = default;
};

// The system colours the game uses, by their desktop meaning.
namespace sys {
inline constexpr Colour Window = Colour::system(5);           // COLOR_WINDOW
inline constexpr Colour ButtonFace = Colour::system(15);      // COLOR_BTNFACE
inline constexpr Colour ButtonShadow = Colour::system(16);    // COLOR_BTNSHADOW
inline constexpr Colour ButtonText = Colour::system(18);      // COLOR_BTNTEXT
inline constexpr Colour ButtonHighlight = Colour::system(20); // COLOR_BTNHIGHLIGHT
inline constexpr Colour Light3D = Colour::system(22);         // COLOR_3DLIGHT
inline constexpr Colour InfoBackground = Colour::system(24);  // COLOR_INFOBK
} // namespace sys

} // namespace model
