#pragma once

#include "model/design.h"

namespace core {
struct Pimlet;
} // namespace core

namespace ranking {

namespace saveFailed {
inline constexpr model::WindowName window{"saveFailed"};
inline constexpr model::ControlName message{"message"};
inline constexpr model::ControlName ok{"ok"};
} // namespace saveFailed

// The small message that a result could not be stored; the old ranking file is untouched.
model::WindowDesign saveFailedDesign();
void installSaveFailed(core::Pimlet& g);
void tellSaveFailed(core::Pimlet& g);

} // namespace ranking
