/*
 * Builds the WAV data once at construction and hands that same buffer to PlaySoundW at each beep,
 * turning to the fallback beeper when the call fails.
 */
#ifdef _WIN32

#include "services/windows_beeper.h"

#include "services/miss_sound.h"

#include <utility>

#include <windows.h>

#include <mmsystem.h>

namespace services {

WindowsBeeper::WindowsBeeper(Beeper& fallback, Diagnostics& diagnostics)
    : fallback_(fallback), diagnostics_(diagnostics), wave_(waveFile(missSound(), missSoundRate)) {}

WindowsBeeper::~WindowsBeeper() {
    // Must come before wave_ is destroyed, since asynchronous playback still reads its bytes.
    PlaySoundW(nullptr, nullptr, 0);
}

void WindowsBeeper::beep() {
    // SND_NODEFAULT: without a device, no system sound instead of the game's own.
    if (PlaySoundW(reinterpret_cast<LPCWSTR>(wave_.data()), nullptr,
                   SND_MEMORY | SND_ASYNC | SND_NODEFAULT))
        return;
    if (!std::exchange(told_, true))
        diagnostics_.warn("no sound device plays the miss sound; a miss rings the bell instead");
    fallback_.beep();
}

} // namespace services

#endif
