#pragma once

#include <string>
#include <vector>

class QWidget;

namespace shell {

// What a top-level window tells the window manager beyond what Qt Widgets can say. On X11 the
// window's properties are set directly; other platforms keep what Qt makes of the flags.

// Called before each showing: the window manager drops these states whenever a window is
// hidden. A window kept out of the taskbar stays a normal window, which window managers
// focus, place and switch to as any other.
void setSkipStates(QWidget* window, bool skipTaskbar, bool skipPager);

// What the window manager may do with a window, set once the real window exists: move and
// close for a window with a close box, nothing for one without a title bar, except that a
// window with `closes` set (the main window, whose close request ends the game, as the desktop's
// Alt+F4 does) keeps close. Where the window manager reads that from the window's kind
// instead (Openbox, kwin), the window gets the kind too.
void setAllowedFunctions(QWidget* window, bool titleBar, bool closes);

// A window without a caption has an empty title; Qt would give it the program's name.
void clearTitle(QWidget* window);

// Every show of a window shows it: one the player or the desktop minimised comes back as it
// was. For a hidden window only its state changes, so that it is not mapped minimised. True
// when the window was minimised.
bool unminimise(QWidget* window);

// Makes the window the active one for a start of the program that the player just asked for
// (the desktop menu, a terminal) and that handed over to this one. Window managers that prevent
// focus stealing weigh the time of the request against the player's last action in the program
// that has the keys: the request carries the time of the launch, taken from its X11 startup id
// or, without one, the X server's time now. A startup id also ends the launch's startup
// notification. Elsewhere the Wayland activation token, if any, goes with the request.
void activateForLaunch(QWidget* window, const std::string& startupId, const std::string& token);

// Brings the window in front of `sibling` through the window manager, by the restack request
// pagers send (_NET_RESTACK_WINDOW): unlike a plain raise, which xfwm4 takes for a request to
// give the window the keys, it only restacks. False where that cannot be asked (no window
// manager, no X11): the caller raises the window itself.
bool restackAbove(QWidget* window, QWidget* sibling);

// Once `active` has the keys after a launch: the program's windows, from the back to the front,
// in front of every other program's window, in that order. Window managers that prevent focus
// stealing put only the window they activate in front. On X11 only.
void bringForward(const std::vector<QWidget*>& backToFront, QWidget* active);

} // namespace shell
