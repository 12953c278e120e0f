/*
 * Resets and shows the window once at start-up: it clears any kept window state, forces a normal
 * title bar, sizes the window to 1280 by 720 and centres it on the screen under the cursor.
 */
#include "window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace WindowPlacement {

void showAtStartup(QWindow* window) {
    constexpr QSize kStartSize(1280, 720);

    window->setWindowStates(Qt::WindowNoState);
    window->setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                     Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    window->resize(kStartSize);
    if (screen) {
        window->setScreen(screen);
        const QRect area = screen->availableGeometry();
        // On an available area of 1920 by 1040 at the origin, x is (1920-1280)/2 = 320 and y is
        // (1040-720)/2 = 160.
        window->setPosition(area.x() + (area.width() - kStartSize.width()) / 2,
                            area.y() + (area.height() - kStartSize.height()) / 2);
    }
    window->show();
    window->requestActivate();
}

} // namespace WindowPlacement
