#pragma once

#include "core/pimlet.h"
#include "ranking/best_ten.h"
#include "ranking/name_entry.h"
#include "ranking/rank_popup.h"
#include "ui/help_about.h"
#include "ui/keyboard_window.h"
#include "ui/picture_window.h"
#include "ui/statistics_window.h"

#include <array>

namespace ui {

// The windows F5 hides and restores, by slot: the main window first. The results window has no
// slot and stays as it is. The statistics window takes the one slot left free.
inline constexpr std::array<model::WindowName, 9> hideSlots = {{
    core::mainWindow::window,
    about::window,
    help::window,
    ranking::bestTen::window,
    ranking::nameEntry::window,
    ranking::rankPopup::window,
    keyboard::window,
    pictureWindow::window,
    statistics::window,
}};
inline constexpr std::size_t hiddenFlagSlot = 10;
// Where the main window's own top and left are kept; its slot 0 holds its height and width.
inline constexpr std::size_t mainPlaceSlot = 9;
// The square the main window shrinks to while everything is hidden, in twips.
inline constexpr int hiddenSquare = 100;

// F5: shrinks the main window to a blinking square in the corner and hides every open
// window, or puts them all back where they were.
void hideOrRestoreAll(core::Pimlet& g);

// Tick of Timer8: the square alternates between button face and button shadow.
void blinkTick(core::Pimlet& g);

} // namespace ui
