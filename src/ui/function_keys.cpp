#include "ui/function_keys.h"

namespace ui {

void dispatchFunctionKey(core::Pimlet& g, int keyCode, int shift) {
    switch (keyCode) {
    case keyF3: toggleBeep(g); break;
    case keyF4:
        if (shift & platform::altBit) quitNow(g);
        break;
    default: break;
    }
}

void toggleBeep(core::Pimlet& g) {
    g.state.beepOff = g.state.beepOff == 0 ? 1 : 0;
}

void quitNow(core::Pimlet& g) {
    g.sys.process.quitNow();
}

} // namespace ui
