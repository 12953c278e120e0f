// Renders the home page with three sources of the three kinds in light and
// dark, English and Chinese, into PNG files: scripts/screenshots.sh runs it.
#include "app_startup.h"
#include "playlist/blocking_wait.h"
#include "playlist/m3u_source_service.h"
#include "quorvel_player_app.h"
#include "shell/locale_provider.h"
#include "shell/theme_provider.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <cstdio>

// Forces OpenGL as the scene graph backend before the application object exists, starts the app
// through AppStartup and exits with 1 if that fails. Three sources are then created, each waited
// on with blockingWait, before the home controller's "reload" method is invoked so the page lists
// them. Nested loops apply every theme setter with every locale setter, giving 2 × 3 = 6 images
// named home-<theme>-<locale>.png in the directory given as the first argument, or "screenshots"
// if none is given. A 400 ms wait lets the window redraw before each grab; a failed save returns
// 1, and each written path is printed to stdout.
int main(int argc, char* argv[]) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(outDir);

    AppStartup startup;
    if (!startup.start())
        return 1;

    HeaderMap headers;
    headers.insert(QStringLiteral("Referer"), QStringLiteral("https://example.com/"));
    blockingWait(M3USourceService::createSource(QStringLiteral("Family playlist"), M3USourceType::localFile,
                                                QStringLiteral("/home/me/iptv/family.m3u"), std::nullopt,
                                                std::nullopt, std::nullopt));
    blockingWait(M3USourceService::createSource(
        QStringLiteral("World news and sports — a rather long name that must be cut with an ellipsis"),
        M3USourceType::onlineUrl, QStringLiteral("https://example.com/playlist.m3u"),
        QStringLiteral("VLC/3.0"), QStringLiteral("https://example.com/epg.xml"), headers));
    blockingWait(M3USourceService::createSource(QStringLiteral("中文频道 精选"), M3USourceType::textContent,
                                                QStringLiteral("#EXTM3U\n#EXTINF:-1,CCTV-1\nhttp://h/1.m3u8"),
                                                std::nullopt, QStringLiteral("https://example.com/e.xml"),
                                                std::nullopt));

    QQuickWindow* window = startup.window();
    QObject* home = window->findChild<QObject*>(QStringLiteral("homeController"));
    QMetaObject::invokeMethod(home, "reload");

    ThemeProvider* theme = startup.root()->themeProvider();
    LocaleProvider* locale = startup.root()->localeProvider();
    const QList<QPair<QString, std::function<void()>>> themes{{QStringLiteral("light"),
                                                               [&] {
                                                                   theme->setLightMode();
                                                               }},
                                                              {QStringLiteral("dark"), [&] {
                                                                   theme->setDarkMode();
                                                               }}};
    const QList<QPair<QString, std::function<void()>>> locales{{QStringLiteral("en"),
                                                                [&] {
                                                                    locale->setEnglish();
                                                                }},
                                                               {QStringLiteral("zh_CN"),
                                                                [&] {
                                                                    locale->setSimplifiedChinese();
                                                                }},
                                                               {QStringLiteral("zh_TW"), [&] {
                                                                    locale->setTraditionalChinese();
                                                                }}};

    for (const auto& [themeName, applyTheme] : themes) {
        for (const auto& [localeName, applyLocale] : locales) {
            applyTheme();
            applyLocale();
            QTest::qWait(400);
            const QString file = outDir + QStringLiteral("/home-%1-%2.png").arg(themeName, localeName);
            if (!window->grabWindow().save(file))
                return 1;
            std::printf("%s\n", qPrintable(file));
        }
    }
    return 0;
}
