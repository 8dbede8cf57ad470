#pragma once

#include "services/services.h"

#include <string>

namespace services {

// Plays the miss sound through Windows' own sound output (PlaySound), from a WAV file in
// memory and asynchronously: a beep hands the sound over and returns at once, and the sound of
// a miss cuts short the one before, which has died away by then. Where no sound device plays
// it, a miss rings the fallback instead, which is said once, at the first miss it silences.
class WindowsBeeper final : public Beeper {
public:
    WindowsBeeper(Beeper& fallback, Diagnostics& diagnostics);
    ~WindowsBeeper() override; // stops a sound still playing from the file in memory
    WindowsBeeper(const WindowsBeeper&) = delete;
    WindowsBeeper& operator=(const WindowsBeeper&) = delete;

    void beep() override;

private:
    Beeper& fallback_;
    Diagnostics& diagnostics_;
    const std::string wave_; // played from here, so it lives as long as the sound
    bool told_ = false;
};

} // namespace services
