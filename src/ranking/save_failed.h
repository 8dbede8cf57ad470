#pragma once

#include "core/pimlet.h"

namespace ranking {

// The small message that a result could not be stored; the old ranking file is untouched.
platform::WindowDesign saveFailedDesign();
void installSaveFailed(core::Pimlet& g);
void tellSaveFailed(core::Pimlet& g);

} // namespace ranking
