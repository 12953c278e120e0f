/*
 * Plays a local DASH manifest through the web view engine and checks the subtitle path end to end:
 * the page's cues reach the overlay, follow the style provider's font size, are translated by the
 * translation provider against a local Google server, and vanish and return as the text track is
 * switched off and on. init supplies both providers through ProviderInstance before any QML
 * exists. cleanup closes window and engine before disposing the controller, then clears each
 * supply before its object is destroyed. main picks OpenGL and prepares the web view process
 * before the application object is made.
 */
#include "../protection/protection_media.h"
#include "../translation/fake_translation_services.h"
#include "icon_image_provider.h"
#include "playback/player_factory.h"
#include "playback_engines.h"
#include "playlist/blocking_wait.h"
#include "provider_instance.h"
#include "shell/settings_service.h"
#include "subtitles/subtitle_style_provider.h"
#include "support/media_http_server.h"
#include "support/quick_window_driver.h"
#include "support/test_environment.h"
#include "translation/subtitle_translation_provider.h"
#include "video_view_window.h"
#include "web/web_view_platform.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

namespace {

// The exact text of the stream's cue; every comparison below matches it in full.
const QString kLine = QStringLiteral("Quorvel subtitle line");

} // namespace

// A DASH stream with a WebVTT track, played by the real web view: its cues
// are drawn by the application's overlay in the user's style and translated.
class TestWebSubtitles : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<SubtitleStyleProvider> m_provider;
    std::unique_ptr<FakeServices::Google> m_google;
    std::unique_ptr<SubtitleTranslationProvider> m_translation;
    std::unique_ptr<PlayerController> m_controller;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QuickWindowDriver m_driver;

    // Texts of the visible items with the given object name, in the order visibleItems gives; an
    // empty list when none is shown.
    QStringList shownTexts(const QString& name = QStringLiteral("subtitleText")) const {
        QStringList texts;
        for (QQuickItem* item : m_driver.visibleItems(name))
            texts.append(item->property("text").toString());
        return texts;
    }

private Q_SLOTS:
    void initTestCase() {
        PROTECTION_MEDIA_REQUIRED();
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        // Registers the web view engine so createPlayer can build a player for the test channel.
        PlayerFactory::registerEngine(PlayerFactory::Engine::webView, PlaybackEngines::webView());
    }

    void init() {
        m_env = std::make_unique<TestEnvironment>();
        SettingsService::initialize();
        m_provider = std::make_unique<SubtitleStyleProvider>();
        blockingWait(m_provider->initialize());
        ProviderInstance<SubtitleStyleProvider>::supply([this] { return m_provider.get(); });
        m_google = std::make_unique<FakeServices::Google>();
        TranslatorHosts hosts;
        // The translator's Google host points at the local server, whose requests() then counts
        // every translation fetch.
        hosts.googleApi = m_google->server.url();
        m_translation = std::make_unique<SubtitleTranslationProvider>(hosts, nullptr);
        m_translation->initialize();
        ProviderInstance<SubtitleTranslationProvider>::supply([this] { return m_translation.get(); });
    }

    void cleanup() {
        m_window.reset();
        m_engine.reset();
        // The controller's dispose is awaited before it is destroyed, and only after the window is
        // gone.
        if (m_controller)
            blockingWait(m_controller->dispose());
        m_controller.reset();
        ProviderInstance<SubtitleTranslationProvider>::supply({});
        m_translation.reset();
        m_google.reset();
        ProviderInstance<SubtitleStyleProvider>::supply({});
        m_provider->dispose();
        m_provider.reset();
        m_env.reset();
    }

    void cuesFromThePageAreDrawnByTheOverlay() {
        MediaHttpServer server(ProtectionMedia::directory());
        QVERIFY(server.start());
        M3UChannel channel;
        channel.id = channel.name = QStringLiteral("Subtitled");
        channel.url = server.url(QStringLiteral("web/manifest.mpd")).toString();
        channel.streamType = QStringLiteral("mpd");
        M3USource source(QStringLiteral("Test"), M3USourceType::textContent, QStringLiteral("#EXTM3U"),
                         M3USource::Options{});
        m_controller = PlayerFactory::createPlayer(channel, source);
        QVERIFY(m_controller);
        QCoro::Task<> initializing = m_controller->initialize();
        // Initialization is awaited before the view receives the controller.
        blockingWait(std::move(initializing));

        const QString failure = openVideoViewWindow(m_engine, m_window, m_driver);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QQuickItem* view = m_driver.item(QStringLiteral("view"));
        view->setProperty("streamType", QStringLiteral("mpd"));
        view->setProperty("controller", QVariant::fromValue<PlayerController*>(m_controller.get()));

        // The line shows in the user's size, and a style change reaches it at once.
        QTRY_COMPARE_WITH_TIMEOUT(shownTexts(), QStringList{kLine}, 45000);
        QQuickItem* text = m_driver.visibleItems(QStringLiteral("subtitleText")).first();
        const qreal size = text->property("pixelSize").toReal();
        m_provider->updateStyle({.fontSize = m_provider->fontSize() * 2});
        // Doubling the style's font size must double the shown pixel size, since the scaling is
        // linear.
        QTRY_COMPARE(text->property("pixelSize").toReal(), size * 2);

        // Translated by the Google stand-in: above the line, then in its place, then gone when off.
        const QString translated = FakeServices::translated(m_translation->targetLanguage(), kLine);
        // Enabling translation first shows the translated line while the original stays shown.
        m_translation->toggleEnabled();
        QTRY_COMPARE_WITH_TIMEOUT(shownTexts(QStringLiteral("translatedText")), QStringList{translated},
                                  15000);
        QCOMPARE(shownTexts(), QStringList{kLine});
        // In "replace" mode the original line leaves and only the translation remains.
        m_translation->setRenderModeName(QStringLiteral("replace"));
        QTRY_COMPARE(shownTexts(), QStringList());
        QCOMPARE(shownTexts(QStringLiteral("translatedText")), QStringList{translated});
        m_translation->toggleEnabled();
        QTRY_COMPARE(shownTexts(), QStringList{kLine});
        QCOMPARE(shownTexts(QStringLiteral("translatedText")), QStringList());
        // Across enable, replace and disable, exactly one request reached the server, so the
        // translation was not fetched again.
        QCOMPARE(m_google->server.requests().size(), 1);

        // Subtitles off: the line goes; on again: it is back.
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->currentTracks().textId.value_or(-1) >= 0, 15000);
        const int textId = *m_controller->currentTracks().textId;
        m_controller->selectTrack(QStringLiteral("text"), CurrentTracks::kSubtitlesOff);
        QTRY_VERIFY_WITH_TIMEOUT(shownTexts().isEmpty(), 15000);
        m_controller->selectTrack(QStringLiteral("text"), textId);
        QTRY_COMPARE_WITH_TIMEOUT(shownTexts(), QStringList{kLine}, 15000);
    }
};

int main(int argc, char* argv[]) {
    // The graphics API and the web view process setup must both precede the QGuiApplication.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    WebViewPlatform::prepareProcess();
    QGuiApplication app(argc, argv);
    TestWebSubtitles test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_web_subtitles.moc"
