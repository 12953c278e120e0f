/*
 * Implements the shared playback fixture. makeMedia builds the media files, init and cleanup
 * bracket each test with a fresh TestEnvironment, and start creates, initialises and shows one
 * controller. cleanup releases the controller and its view before dropping the environment.
 */
#include "player_harness.h"

#include "playback/player_factory.h"
#include "playlist/blocking_wait.h"
#include "shell/logger_service.h"
#include "shell/settings_service.h"
#include "support/media_fixtures.h"

#include <QCoroTask>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSet>
#include <QTest>

QString PlayerHarness::makeMedia() {
    if (!m_media.isValid())
        return QStringLiteral("no temporary directory");
    // The list is built before the loop runs, so all four fixtures are generated before any result
    // is looked at; the first non-empty error is returned. The HLS and MP4 sizes of 6 match the
    // 6-second durations the playback suite expects.
    for (const QString& error : {MediaFixtures::makeHls(media(QStringLiteral("hls")), 6),
                                 MediaFixtures::makeHls(media(QStringLiteral("long")), 40),
                                 MediaFixtures::makeMp4(media(QStringLiteral("clip.mp4")), 6),
                                 MediaFixtures::makeMultiTrack(media(QStringLiteral("tracks.mkv")), 30)})
        if (!error.isEmpty())
            return error;
    return {};
}

void PlayerHarness::init() {
    // The environment is created first so the logger and settings services initialise within it.
    // log() reads its text from this environment.
    m_env = std::make_unique<TestEnvironment>();
    LoggerService::initialize();
    SettingsService::initialize();
}

void PlayerHarness::release() {
    // dispose is awaited before anything is dropped. The view goes before the controller because
    // it holds the controller as a property.
    if (m_controller)
        blockingWait(m_controller->dispose());
    m_view.reset();
    m_controller.reset();
}

void PlayerHarness::cleanup() {
    release();
    m_env.reset();
}

void PlayerHarness::start(const M3UChannel& channel, const M3USource& from,
                          const std::function<void(PlayerController*)>& prepare) {
    m_controller = PlayerFactory::createPlayer(channel, from);
    // QVERIFY here only returns from start, which is why callers check currentTestFailed
    // afterwards.
    QVERIFY(m_controller);
    blockingWait(m_controller->initialize());
    QVERIFY(m_controller->isInitialized());
    // prepare runs after initialize and before the view exists, so it can adjust the initialised
    // engine first.
    if (prepare)
        prepare(m_controller.get());
    m_view = showVideo(m_controller.get());
    QVERIFY(m_view->rootObject());
}

QByteArray PlayerHarness::log() const {
    return m_env->logText();
}

M3UChannel PlayerHarness::route(const QString& url, const QString& streamType) {
    M3UChannel c;
    c.id = c.name = QStringLiteral("Test");
    c.url = url;
    c.streamType = streamType;
    return c;
}

M3USource PlayerHarness::source(std::optional<HeaderMap> customHeaders) {
    M3USource::Options options;
    options.customHeaders = std::move(customHeaders);
    return M3USource(QStringLiteral("Test"), M3USourceType::textContent, QStringLiteral("#EXTM3U"), options);
}

std::unique_ptr<QQuickView> PlayerHarness::showVideo(PlayerController* controller) {
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    // Passing controller as an initial property makes it available while the root object is
    // created, rather than assigned afterwards.
    view->setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)}});
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(480, 270);
    view->setSource(controller->buildPlayer());
    view->show();
    return view;
}

// Samples every fourth pixel in both directions: a 480x270 image gives 120 by 68, or 8160 samples.
// A uniformly coloured frame yields 1.
int PlayerHarness::distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}
