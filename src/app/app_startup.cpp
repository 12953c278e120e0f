/*
 * Brings up the application in a fixed order: logging, the QML style and engine, the main window,
 * libVLC and libmpv, settings, the database, the cross-module hooks, and finally the root object
 * that runs on the window. A missing window throws. A missing libVLC is only logged and start-up
 * continues, while a missing libmpv prints a framed message and makes start return false.
 * wireHooks must follow VLC initialization because it registers a VLC engine only when that
 * library loaded. The destructor destroys the engine before the root.
 */
#include "app_startup.h"

#include "guide/epg_provider.h"
#include "guide/epg_service.h"
#include "icon_image_provider.h"
#include "mpv/mpv_library.h"
#include "network_image_cache.h"
#include "on_air_titles.h"
#include "playback_engines.h"
#include "player_page_controller.h"
#include "playlist/blocking_wait.h"
#include "playlist/database_service.h"
#include "playlist/m3u_source_service.h"
#include "provider_instance.h"
#include "quorvel_player_app.h"
#include "shell/app_error.h"
#include "shell/logger_service.h"
#include "shell/path_service.h"
#include "shell/settings_service.h"
#include "vlc/vlc_library.h"
#include "window_placement.h"

#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>

// Imports the statically linked QML plugins so their modules resolve when Main.qml loads.
Q_IMPORT_QML_PLUGIN(Quorvel_ProvidersPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_SubtitlesPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_PlayerPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_HomePlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_AppPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_PlaybackPlugin)

AppStartup::AppStartup(StartupOptions options)
    : m_options(std::move(options)) {
    // Empty options fall back to each library's default name and to a printer that writes to
    // stderr in the local encoding and flushes.
    if (m_options.mpvLibrary.isEmpty())
        m_options.mpvLibrary = MpvLibrary::defaultLibraryName();
    if (m_options.vlcLibrary.isEmpty())
        m_options.vlcLibrary = VlcLibrary::defaultLibraryName();
    if (!m_options.printError)
        m_options.printError = [](const QString& text) {
            std::fputs(text.toLocal8Bit().constData(), stderr);
            std::fflush(stderr);
        };
}

AppStartup::~AppStartup() {
    // The root's holders are referenced by QML: the scene goes first.
    m_engine.reset();
    m_root.reset();
}

// Draws a box around text, sized to the longest line: the lines ab and cde give width 3, a rule of
// + followed by five dashes and +, and the rows "| ab  |" and "| cde |".
QString AppStartup::framed(const QString& text) {
    const QStringList lines = text.split(u'\n');
    qsizetype width = 0;
    for (const QString& line : lines)
        width = qMax(width, line.size());
    const QString rule = u'+' + QString(width + 2, u'-') + u'+';
    QString out = rule + u'\n';
    for (const QString& line : lines)
        out += QStringLiteral("| ") + line.leftJustified(width) + QStringLiteral(" |\n");
    return out + rule + u'\n';
}

void AppStartup::wireHooks() {
    PlayerFactory::registerEngine(PlayerFactory::Engine::mediaKit, PlaybackEngines::mediaKit());
    // Without libVLC the factory keeps answering that VLC is not available in this build.
    PlayerFactory::registerEngine(PlayerFactory::Engine::vlc, VlcLibrary::isInitialized()
                                                                  ? PlaybackEngines::vlc()
                                                                  : PlayerFactory::Creator());
    PlayerFactory::registerEngine(PlayerFactory::Engine::webView, PlaybackEngines::webView());

    // Loading a source fetches the day's guide of its playlist in the
    // background. Nothing reads the text it would return: only the cache is kept.
    M3USourceService::setEpgLoadStarter(
        [](QString url, std::optional<HeaderMap> headers, std::optional<QString> userAgent) -> QCoro::Task<> {
            // Wraps the prefetch in a Task<> that awaits it and discards what it returns.
            QCoro::Task<> fetching =
                EPGService::prefetchEPG(std::move(url), std::move(headers), std::move(userAgent));
            co_await fetching;
        });

    // The player page loads its source's guides into the application's guide
    // provider, and stops that load when it is left.
    PlayerPageController::setGuideHooks({
        [](const M3USource& source, const QList<M3UChannel>& channels, const std::optional<QString>& epgUrl) {
            // Both guide hooks do nothing while no guide provider is supplied.
            if (EPGProvider* guide = ProviderInstance<EPGProvider>::supplied())
                guide->loadEPG(source, channels, epgUrl);
        },
        [] {
            if (EPGProvider* guide = ProviderInstance<EPGProvider>::supplied())
                guide->cancelEPGLoading();
        },
    });
    OnAirTitles::setSource([] {
        const EPGProvider* guide = ProviderInstance<EPGProvider>::supplied();
        // Without a provider the title map is empty.
        return guide ? guide->currentTitles() : QHash<QString, QString>();
    });
}

bool AppStartup::start() {
    // Logging starts first so that every later step can report errors.
    LoggerService::initialize();

    // Our own controls style the Basic style's templates.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // The style is set before this engine loads any QML.
    m_engine = std::make_unique<QQmlApplicationEngine>();
    QuorvelControls::registerEngine(*m_engine);
    m_imageCache =
        std::make_unique<NetworkImageCache>(PathService::getCacheDirectory() + QStringLiteral("/images"));
    // The image cache is set as the network access manager factory before load, so QML network
    // requests go through it.
    m_engine->setNetworkAccessManagerFactory(m_imageCache.get());
    m_engine->load(QUrl(QStringLiteral("qrc:/Quorvel/App/Main.qml")));
    // A failed load leaves no root objects, which gives a null window and the error below.
    m_window = m_engine->rootObjects().isEmpty()
                   ? nullptr
                   : qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
    if (!m_window)
        throw AppError(QStringLiteral("The main window could not be created"));
    WindowPlacement::showAtStartup(m_window);

    try {
        // A libVLC failure is only logged; wireHooks then registers an empty creator for VLC.
        VlcLibrary::initialize(m_options.vlcLibrary);
    } catch (const AppError& error) {
        LoggerService::e(QStringLiteral("[VLC] Failed to initialize libVLC"), error.message());
    }

    try {
        MpvLibrary::initialize(m_options.mpvLibrary);
    } catch (const AppError& error) {
        LoggerService::e(QStringLiteral("[MediaKit] Failed to initialize libmpv"), error.message());
        // libmpv is required, so the user gets a framed message and start reports failure without
        // creating the root.
        m_options.printError(
            framed(QStringLiteral("Quorvel Player cannot start: the mpv engine is missing.\n") +
                   error.message() + QStringLiteral("\nInstall libmpv (Debian: libmpv2) and start again.")));
        return false;
    }

    SettingsService::initialize();
    // Created or upgraded before any screen reads a source; a failure stops start-up.
    blockingWait(DatabaseService::database());
    wireHooks();

    // The root is built last, on the engine, after the hooks are wired.
    m_root = std::make_unique<QuorvelPlayerApp>(*m_engine);
    m_root->start(m_window);
    return true;
}
