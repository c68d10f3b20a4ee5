// Whether the screen can be captured for sharing at all. In a Wayland session
// the program runs on Xwayland, whose root window holds only the X clients'
// windows: a capture would send black or partial pictures.
#pragma once

// True when the session is a Wayland one ($WAYLAND_DISPLAY set, or
// $XDG_SESSION_TYPE "wayland") or the X server the program talks to is
// Xwayland (it has the XWAYLAND extension). GUI thread.
bool ScreenCaptureBlocked();
