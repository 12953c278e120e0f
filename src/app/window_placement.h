#pragma once

class QWindow;

namespace WindowPlacement {

// Leaves full screen, maximised or minimised state, gives the window its
// start-up size with a normal title bar, centres it on the visible area of
// the display under the mouse cursor (else the primary display), then shows
// it and gives it the keyboard focus.
void showAtStartup(QWindow* window);

} // namespace WindowPlacement
