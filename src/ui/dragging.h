#pragma once

#include "core/game_state.h"

#include <cstdint>

namespace model {
class Window;
struct MouseEvent;
} // namespace model

namespace core {
struct Pimlet;
} // namespace core

namespace ui {

using Drag = core::GameState::Drag;

// The borderless windows move by the program itself: a left press on a drag surface starts,
// every move shifts the window by the distance the pointer went from the pressed point, and
// any release ends. x and y are relative to the pressed surface, in twips.
void dragPress(model::Window& w, Drag& d, int button, int shift, float x, float y);
void dragMove(model::Window& w, Drag& d, int button, int shift, float x, float y);
void dragRelease(Drag& d, int button, int shift, float x, float y);

// The window's drag value: nearest integer, a half to the even one.
std::int32_t dragValue(double v);

// The mouse handlers of the main window: its bare surface, its frame and its five cells drag
// it; the time and combo labels take no mouse.
void form1MouseDown(core::Pimlet& g, const model::MouseEvent& e);
void form1MouseMove(core::Pimlet& g, const model::MouseEvent& e);
void form1MouseUp(core::Pimlet& g, const model::MouseEvent& e);
// A press whose release never comes (the command menu took the pointer) ends the drag too.
void form1CaptureLost(core::Pimlet& g);

// The picture window drags by its image, with a drag state of its own; letting go gives the
// keys back to the main window.
void installPictureDragging(core::Pimlet& g);

} // namespace ui
