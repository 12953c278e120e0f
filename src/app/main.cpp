#include "app_startup.h"
#include "web/web_view_platform.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <clocale>
#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    // The mpv engine renders through OpenGL.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // The web-view engine's process set-up must precede the application object.
    WebViewPlatform::prepareProcess();

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Quorvel Player"));
    QGuiApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    // libmpv parses numbers with the C library and needs the "C" convention.
    std::setlocale(LC_NUMERIC, "C");

    AppStartup startup;
    try {
        if (!startup.start())
            return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Quorvel Player failed to start: %s\n", error.what());
        return 1;
    }
    return QGuiApplication::exec();
}
