#pragma once

#include "core/pimlet.h"

namespace ranking {

namespace saveFailed {
inline constexpr platform::WindowName window{"saveFailed"};
inline constexpr platform::ControlName message{"message"};
inline constexpr platform::ControlName ok{"ok"};
} // namespace saveFailed

// The small message that a result could not be stored; the old ranking file is untouched.
platform::WindowDesign saveFailedDesign();
void installSaveFailed(core::Pimlet& g);
void tellSaveFailed(core::Pimlet& g);

} // namespace ranking
