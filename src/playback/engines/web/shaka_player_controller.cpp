/*
 * Runs a Shaka web player inside a QML web view and mirrors its state into the PlayerController
 * properties. initialize starts a DrmProxyService whose port gives the page address, and
 * attachWebView creates the view and loads that page only after initialize has finished. Commands
 * travel one way as JavaScript snippets that runSnippet wraps with a shared prelude. The page
 * answers through ShakaHostBridge into handleHostCall, which parses track, timeline, subtitle and
 * ClearKey messages. After each page load, a single-shot timer requests the tracks and starts a
 * repeating timeline poll. dispose and the destructor stop the timers, drop the view and, in
 * dispose, stop the proxy.
 */
#include "shaka_player_controller.h"

#include "playback/track.h"
#include "protection/clear_key_parser.h"
#include "protection/drm_proxy_service.h"
#include "protection/web_clear_key_handler.h"
#include "shaka_host_bridge.h"
#include "shell/app_error.h"
#include "shell/log_redaction.h"
#include "shell/logger_service.h"
#include "subtitles/subtitle_cue.h"

#include <QByteArray>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString kTag = QStringLiteral("[ShakaPlayer] ");
// A rule of 44 copies of one character, logged above and below the web view's startup banner.
const QString kSeparator = QString(44, QChar(0x2501));
const QUrl kWebViewComponent(QStringLiteral("qrc:/Quorvel/Playback/Web/ShakaWebView.qml"));

// Every snippet starts from the page's video element and player; the player
// is the page's global, or else the one of the UI the library made.
const QString kPrelude = QStringLiteral(R"JS(
var v = document.getElementById('video') || document.querySelector('video');
var p = null;
try { if (typeof player !== 'undefined' && player) p = player; } catch (e) {}
if (!p && v && v.ui && v.ui.getControls && v.ui.getControls()) p = v.ui.getControls().getPlayer();
function send(name, arg) { if (window.quorvelHost) window.quorvelHost.callHandler(name, arg); }
function activeVariant() { return p.getVariantTracks().find(function (t) { return t.active; }) || null; }
function activeText() { return p.getTextTracks().find(function (t) { return t.active; }) || null; }
function idOf(t) { return t ? t.id : null; }
// Hidden text is not streamed, so no text track is active: that is "off"
// whenever the stream has subtitles at all.
// Auto quality stays "Auto" whatever variant it picked, and a fixed pick is
// reported as picked even before the player has switched to it.
function videoIdNow(a) {
  if (p.getConfiguration().abr.enabled) return -2;
  return typeof window.quorvelVideoPick === 'number' ? window.quorvelVideoPick : idOf(a);
}
function textIdNow() { var t = activeText(); return t ? t.id : (p.getTextTracks().length ? -1 : null); }
function currentTracksNow() {
  var a = activeVariant();
  return { audioId: idOf(a), videoId: videoIdNow(a), textId: textIdNow(), actualVideoHeight: a ? a.height : null };
}
)JS");

// Uses 17 significant digits so a double survives the trip into JavaScript source unchanged; for
// example, 0.1 is written as "0.10000000000000001".
QString number(double value) {
    return QString::number(value, 'g', 17);
}

// Produces JavaScript boolean literals for spliced snippets and for log text.
QString text(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// --- Reading the page's messages: absent keys take their defaults, a value
// of the wrong type drops the whole message.

bool isAbsent(const QVariant& v) {
    // A JavaScript null crosses the web channel as a Nullptr variant, so it counts as a missing
    // key, just like a key that is not there.
    return !v.isValid() || v.typeId() == QMetaType::Nullptr;
}

// Only real numeric types pass; a string such as "5" is rejected rather than converted.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A missing value reads as 0.0. A non-number throws AppError, which handleHostCall catches so the
// whole message is dropped.
double readDouble(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    if (isAbsent(v))
        return 0.0;
    if (!isNumber(v))
        throw AppError(key + QStringLiteral(" is not a number"));
    return v.toDouble();
}

// A missing value reads as false; anything other than a real boolean throws.
bool readBool(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    if (isAbsent(v))
        return false;
    if (v.typeId() != QMetaType::Bool)
        throw AppError(key + QStringLiteral(" is not a boolean"));
    return v.toBool();
}

// Returns nullopt for a missing value, which stays distinct from 0. The round trip through qint64
// rejects fractions: 3.0 gives 3, while for 3.5 the truncation gives 3.0, which is not equal to
// 3.5, so it throws.
std::optional<int> readInt(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    if (isAbsent(v))
        return std::nullopt;
    if (!isNumber(v) || v.toDouble() != double(qint64(v.toDouble())))
        throw AppError(key + QStringLiteral(" is not an integer"));
    return int(v.toLongLong());
}

// A missing list reads as empty; any other non-list value throws.
QVariantList readList(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    if (isAbsent(v))
        return {};
    if (v.typeId() != QMetaType::QVariantList)
        throw AppError(key + QStringLiteral(" is not a list"));
    return v.toList();
}

// A single non-object element throws, so one bad entry drops the whole message; Track::fromJson
// reads each object.
QList<Track> readTracks(const QVariantMap& map, const QString& key) {
    QList<Track> tracks;
    for (const QVariant& element : readList(map, key)) {
        if (element.typeId() != QMetaType::QVariantMap)
            throw AppError(QStringLiteral("a track is not an object"));
        tracks.append(Track::fromJson(element.toMap()));
    }
    return tracks;
}

// Writes "null" for a missing id so log lines keep a fixed shape.
QString idText(const std::optional<int>& id) {
    return id ? QString::number(*id) : QStringLiteral("null");
}

// The reply shape that _hostClearKey returns to the page on failure.
QVariantMap failure(const QString& error) {
    return {{QStringLiteral("success"), false}, {QStringLiteral("error"), error}};
}

// Joins the web channel client library and the host bridge script, in that order, each followed by
// a newline. A missing resource throws, and createWebView then logs the error and gives up.
QString readBridgeScript() {
    QString script;
    for (const char* name :
         {":/qtwebchannel/qwebchannel.js", ":/Quorvel/Playback/Web/quorvel_host_bridge.js"}) {
        QFile file(QString::fromLatin1(name));
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("Missing web view script ") + file.fileName());
        script += QString::fromUtf8(file.readAll()) + u'\n';
    }
    return script;
}

// Completes the web channel's reply with the handler's result map.
QCoro::Task<> fulfil(QCoro::Task<QVariantMap> work, std::shared_ptr<QPromise<QVariant>> reply) {
    QVariantMap result = co_await work;
    reply->addResult(QVariant(result));
    reply->finish();
}

// Turns hex into unpadded base64url. For example, "00ff" gives the bytes 0x00 and 0xFF, which
// encode as "AP8" once the trailing "=" is omitted.
QString base64Url(const QString& hex) {
    return QString::fromLatin1(QByteArray::fromHex(hex.toLatin1())
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

// The bridge is a child of this controller, so it lives exactly as long as the controller. Its
// call method reaches handleHostCall while the guarded pointer still holds this controller.
ShakaPlayerController::ShakaPlayerController(QString url, std::optional<QString> licenseKey,
                                             std::optional<HeaderMap> headers, QObject* parent)
    : PlayerController(parent)
    , m_url(std::move(url))
    , m_licenseKey(std::move(licenseKey))
    , m_headers(std::move(headers))
    , m_clearKey(std::make_unique<WebClearKeyHandler>())
    , m_bridge(new ShakaHostBridge(this)) {
    LoggerService::i(kTag + QStringLiteral("Platform: ") + platformName());
    LoggerService::i(kTag + QStringLiteral("The web view decrypts ClearKey itself (native EME) on ") +
                     platformName() + QStringLiteral("; the decryption worker is not started"));

    // On every tick the page posts sendTimelineInfo back. For a live stream the offset is the
    // presentation start time, and isDvr means the playhead sits more than 15 seconds behind the
    // seekable end.
    m_timelineTimer.setInterval(kTimelinePollMs);
    connect(&m_timelineTimer, &QTimer::timeout, this, [this] {
        if (isDisposed() || !m_webView)
            return;
        runSnippet(QStringLiteral(R"JS(
if (!p || !v) return;
try {
  var range = p.seekRange();
  var live = p.isLive();
  var current = v.currentTime;
  var offset = 0;
  if (live) {
    try {
      var m = p.getManifest();
      var start = m && m.presentationTimeline ? m.presentationTimeline.getPresentationStartTime() : 0;
      offset = (typeof start === 'number' && isFinite(start)) ? start : 0;
    } catch (e) { console.warn('Presentation start time unavailable: ' + e); offset = 0; }
  }
  var d = v.duration;
  send('sendTimelineInfo', {
    seekableStart: range.start, seekableEnd: range.end, currentTime: current,
    duration: (typeof d === 'number' && isFinite(d)) ? d : 0,
    isLive: live, isDvr: live && (range.end - current) > 15, presentationTimeOffset: offset });
} catch (e) { console.warn('Timeline snippet failed: ' + e); }
)JS"));
    });
    // The delay runs once per successful page load and gives the player time to load its manifest
    // before the first track request.
    m_trackRequestTimer.setSingleShot(true);
    m_trackRequestTimer.setInterval(kTrackRequestDelayMs);
    connect(&m_trackRequestTimer, &QTimer::timeout, this, [this] {
        if (isDisposed() || !m_webView)
            return;
        // Tracks are asked for first, then timeline polling starts, so both begin only after a
        // page has loaded.
        requestTracks();
        startTimelinePolling();
        LoggerService::i(QStringLiteral("[WebView] ✓ Initialization complete"));
    });

    // The forms a key takes in the player's configuration and its messages.
    if (m_licenseKey && !m_licenseKey->isEmpty()) {
        // Collects every spelling of the key that may appear in console output: the whole license
        // string, each key as written, and its base64url form. For example, the key "00FF" adds
        // "00FF" and "AP8". The base64url form is only added when the lower-cased key is pure hex
        // of even length, since fromHex needs byte pairs.
        m_keyForms.append(*m_licenseKey);
        if (const auto pairs = ClearKeyParser::parseClearKey(*m_licenseKey)) {
            for (const auto& pair : *pairs) {
                const QString key = pair.value(QStringLiteral("key"));
                if (key.isEmpty())
                    continue;
                m_keyForms.append(key);
                const QString hex = key.toLower();
                if (QRegularExpression(QStringLiteral("^[0-9a-f]+$")).match(hex).hasMatch() &&
                    hex.size() % 2 == 0)
                    m_keyForms.append(base64Url(hex));
            }
        }
    }
}

ShakaPlayerController::~ShakaPlayerController() {
    // Marking disposed first makes any timer tick or handler call during teardown return early.
    markDisposed();
    m_timelineTimer.stop();
    m_trackRequestTimer.stop();
    // The view is a child of this controller and may already be gone; the guarded pointer then
    // yields null, and deleting null does nothing.
    delete m_webView.data();
}

QString ShakaPlayerController::platformName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    // Other platforms fall back to the kernel name reported by Qt.
    return QSysInfo::kernelType();
#endif
}

QUrl ShakaPlayerController::buildPlayer() const {
    return QUrl(QStringLiteral("qrc:/Quorvel/Playback/Web/ShakaVideoSurface.qml"));
}

// Stays empty until initialize has recorded the proxy's port; the page itself is served by that
// local proxy under /player.
QString ShakaPlayerController::pageAddress() const {
    if (m_proxyPort == 0)
        return {};
    return QStringLiteral("http://localhost:%1/player").arg(m_proxyPort);
}

// ---- Lifecycle --------------------------------------------------------------

QCoro::Task<> ShakaPlayerController::initialize() {
    // Repeated or overlapping calls, and calls after dispose, return without doing anything.
    if (m_initialized || m_initializing || isDisposed())
        co_return;
    m_initializing = true;
    // Each co_await can outlive the controller; this guarded pointer tells whether members may
    // still be touched afterwards.
    QPointer<ShakaPlayerController> self(this);
    try {
        LoggerService::i(kTag + QStringLiteral("Initializing..."));
        LoggerService::i(kTag + QStringLiteral("URL: ") + LogRedaction::url(m_url));
        const bool hasKey = m_licenseKey && !m_licenseKey->isEmpty();
        LoggerService::i(kTag + QStringLiteral("DRM key present: ") +
                         (hasKey ? QStringLiteral("yes") : QStringLiteral("no")));
        LoggerService::i(kTag + QStringLiteral("Using native EME, skipping worker initialization"));

        // Without a license key the proxy receives an empty string and still starts.
        m_proxy = std::make_unique<DrmProxyService>(m_licenseKey.value_or(QString()), m_headers, m_url);
        QCoro::Task<> starting = m_proxy->start();
        co_await starting;
        // If the controller was destroyed during the start, its members are gone, so nothing more
        // is done.
        if (!self)
            co_return;
        if (isDisposed()) {
            // dispose may have stopped the proxy before it listened.
            QCoro::Task<> stopping = m_proxy->stop();
            co_await stopping;
            if (self)
                m_initializing = false;
            co_return;
        }
        // attachWebView refuses to create the view until this port is nonzero.
        m_proxyPort = m_proxy->actualPort();
        LoggerService::i(kTag + QStringLiteral("Service started on port ") + QString::number(m_proxyPort));

        m_initializing = false;
        m_initialized = true;
        // Publishing readiness after the port is set means a host reacting to it can attach the
        // view straight away.
        setIsInitialized(true);
        showControlsTemporarily();
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        // A destroyed controller rethrows without touching its flags.
        if (!self)
            throw;
        m_initializing = false;
        if (isDisposed())
            co_return; // a start cut short by dispose is no error
        LoggerService::e(kTag + QStringLiteral("Initialization error: ") + LogRedaction::text(message));
        throw;
    }
}

// A second call returns at once. The view and timers go before the await so that nothing fires
// while the proxy stops.
QCoro::Task<> ShakaPlayerController::dispose() {
    if (isDisposed())
        co_return;
    LoggerService::i(kTag + QStringLiteral("Disposing..."));
    // Marked before any await, so handler calls still in flight get null replies and timer ticks
    // return early.
    markDisposed();
    QPointer<ShakaPlayerController> self(this);
    m_timelineTimer.stop();
    m_trackRequestTimer.stop();
    cancelControlsTimer();
    // The page stops with the controller: no more handler calls, no more fetching.
    if (m_webView) {
        // Clearing the pointer first makes every command and runSnippet see no view. deleteLater
        // waits for the event loop, so a call still inside the view does not continue on a
        // destroyed object.
        QQuickItem* view = m_webView;
        m_webView.clear();
        view->setVisible(false);
        view->setParentItem(nullptr);
        view->deleteLater();
    }
    if (m_proxy) {
        QCoro::Task<> stopping = m_proxy->stop();
        co_await stopping;
        if (!self)
            co_return;
    }
    // Values are reset only after the proxy has stopped, and only if the controller still exists.
    disposeValues();
    LoggerService::i(kTag + QStringLiteral("Disposed"));
}

// ---- The web view -------------------------------------------------------------

void ShakaPlayerController::attachWebView(QQuickItem* slot) {
    // Nothing is queued here: a slot offered before initialize finishes is ignored, and only a
    // later call will attach it.
    if (isDisposed() || !slot)
        return;
    if (!isInitialized() || m_proxyPort == 0) {
        LoggerService::d(kTag + QStringLiteral("Waiting for initialization (isReady=") +
                         text(isInitialized()) + QStringLiteral(", port=") +
                         (m_proxyPort ? QString::number(m_proxyPort) : QStringLiteral("null")) +
                         QStringLiteral(")"));
        return;
    }
    // Attaching to the slot that already holds the view changes nothing.
    if (m_webView && m_webView->parentItem() == slot)
        return;
    LoggerService::i(kSeparator);
    LoggerService::i(QStringLiteral("[WebView] Preparing to load Shaka Player page"));
    LoggerService::i(QStringLiteral("[WebView] Target URL: ") + pageAddress());
    LoggerService::i(QStringLiteral("[WebView] DRM Proxy Service is running on port: ") +
                     QString::number(m_proxyPort));
    LoggerService::i(kSeparator);
    // The view is built only once per controller. A later attach just moves the existing view into
    // the new slot and shows it, keeping the loaded page.
    if (!m_webView) {
        createWebView(slot);
        return;
    }
    m_webView->setParentItem(slot);
    m_webView->setVisible(true);
}

// Only a view currently held by this slot is released. It stays alive and loaded, ready to be
// attached again.
void ShakaPlayerController::detachWebView(QQuickItem* slot) {
    if (m_webView && m_webView->parentItem() == slot)
        m_webView->setParentItem(nullptr);
}

void ShakaPlayerController::createWebView(QQuickItem* slot) {
    // The component must be created in the slot's own engine.
    QQmlEngine* engine = qmlEngine(slot);
    if (!engine) {
        LoggerService::e(QStringLiteral("[WebView] ❌ No QML engine to create the web view in"));
        return;
    }
    QString script;
    QQmlComponent component(engine, kWebViewComponent);
    // A broken component or a missing script leaves no view behind, so a later attachWebView tries
    // again from scratch.
    try {
        if (component.isError())
            throw AppError(component.errorString());
        script = readBridgeScript();
    } catch (const AppError& error) {
        LoggerService::e(QStringLiteral("[WebView] ❌ The web view could not be made: ") + error.message());
        return;
    }
    // The QML item receives the bridge object to publish to the page and the script that makes the
    // page able to reach it.
    QObject* made = component.createWithInitialProperties(
        {{QStringLiteral("bridge"), QVariant::fromValue<QObject*>(m_bridge)},
         {QStringLiteral("bridgeScript"), script}},
        engine->rootContext());
    auto* view = qobject_cast<QQuickItem*>(made);
    if (!view) {
        delete made;
        LoggerService::e(QStringLiteral("[WebView] ❌ The web view could not be made: ") +
                         component.errorString());
        return;
    }
    // C++ ownership stops QML from collecting the item; this controller, as its parent, deletes
    // it.
    QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
    view->setObjectName(QStringLiteral("shakaWebView"));
    view->setParent(this);
    view->setParentItem(slot);
    m_webView = view;
    // The signals are declared in QML, so the string-based connect form is used.
    connect(view, SIGNAL(pageLoadStarted(QString)), this, SLOT(onLoadStarted(QString)));
    connect(view, SIGNAL(pageLoadSucceeded(QString)), this, SLOT(onLoadSucceeded(QString)));
    connect(view, SIGNAL(pageLoadFailed(QString, int, int, QString)), this,
            SLOT(onLoadFailed(QString, int, int, QString)));
    connect(view, SIGNAL(consoleLine(int, QString)), this, SLOT(onConsoleMessage(int, QString)));
    connect(view, SIGNAL(renderProcessGone(int, int)), this, SLOT(onRenderProcessGone(int, int)));
    LoggerService::i(QStringLiteral("[WebView] ✓ WebView created, controller ready"));
    LoggerService::i(QStringLiteral("[WebView] ✓ JavaScript handlers registered"));
    // The URL is set last, after the signals are connected, so the first load's started and
    // finished signals are not missed.
    view->setProperty("url", QUrl(pageAddress()));
}

// The body runs inside its own function after the prelude, so an early `return` leaves only that
// snippet and the prelude's variables stay local. Nothing is returned to C++; results come back
// only through send.
void ShakaPlayerController::runSnippet(const QString& body) {
    if (!m_webView || isDisposed())
        return;
    const QString code = QStringLiteral("(function () {") + kPrelude + body + QStringLiteral("})();");
    QMetaObject::invokeMethod(m_webView.data(), "runJavaScript", Q_ARG(QString, code));
}

void ShakaPlayerController::onLoadStarted(const QString& address) {
    if (isDisposed())
        return;
    // A reload cancels the pending track request, so the delay restarts from that page's own
    // successful load.
    m_trackRequestTimer.stop();
    LoggerService::i(QStringLiteral("[WebView] → Loading started: ") + address);
}

void ShakaPlayerController::onLoadSucceeded(const QString& address) {
    if (isDisposed())
        return;
    LoggerService::i(QStringLiteral("[WebView] ✓ Page load completed: ") + address);
    LoggerService::i(QStringLiteral("[WebView] Starting player initialization (2s delay)..."));
    // Starting the timer again on a later load restarts its delay.
    m_trackRequestTimer.start();
}

void ShakaPlayerController::onLoadFailed(const QString& address, int domain, int code,
                                         const QString& message) {
    if (isDisposed())
        return;
    // WebEngineView.HttpErrorDomain: the page came with an HTTP error status.
    constexpr int kHttpErrorDomain = 4;
    if (domain == kHttpErrorDomain) {
        LoggerService::e(QStringLiteral("[WebView] ❌ HTTP error loading: ") + address);
        LoggerService::e(QStringLiteral("[WebView] HTTP status: ") + QString::number(code));
        LoggerService::e(QStringLiteral("[WebView] Description: ") + message);
        return;
    }
    LoggerService::e(QStringLiteral("[WebView] ❌ Load error: ") + address);
    LoggerService::e(QStringLiteral("[WebView] Error code: ") + QString::number(code));
    LoggerService::e(QStringLiteral("[WebView] Error message: ") + message);
}

void ShakaPlayerController::onConsoleMessage(int, const QString& message) {
    if (isDisposed())
        return;
    // The shared redaction runs first, then this controller's own key spellings are masked as
    // well.
    LoggerService::d(QStringLiteral("[Console] ") + withoutKeys(LogRedaction::text(message)));
}

void ShakaPlayerController::onRenderProcessGone(int status, int exitCode) {
    if (isDisposed())
        return;
    LoggerService::e(QStringLiteral("[WebView Error] Render process terminated (status ") +
                     QString::number(status) + QStringLiteral(", exit code ") + QString::number(exitCode) +
                     QStringLiteral(")"));
}

// Matching ignores case, so a hex key is masked whether the page prints it upper- or lower-case.
// Each form is replaced in the order it was collected, starting with the whole license string.
QString ShakaPlayerController::withoutKeys(const QString& text) const {
    QString out = text;
    for (const QString& form : m_keyForms)
        out.replace(form, LogRedaction::kMask, Qt::CaseInsensitive);
    return out;
}

void ShakaPlayerController::startTimelinePolling() {
    // Stopping first means a second call restarts the interval instead of doing nothing.
    m_timelineTimer.stop();
    if (!isDisposed())
        m_timelineTimer.start();
}

// A variant goes into the audio list when it has an audio id and into the video list when it has a
// video id, so a muxed variant appears in both. The current selection is sent right after the
// lists.
void ShakaPlayerController::requestTracks() {
    runSnippet(QStringLiteral(R"JS(
if (!p) return;
var variants = p.getVariantTracks();
var texts = p.getTextTracks();
var has = function (x) { return x !== null && x !== undefined; };
send('sendTracks', {
  audio: variants.filter(function (t) { return has(t.audioId); }),
  video: variants.filter(function (t) { return has(t.videoId); }),
  text: texts });
send('sendCurrentTracks', currentTracksNow());
)JS"));
}

// ---- Commands ---------------------------------------------------------------

void ShakaPlayerController::setVolume(double volume) {
    if (!m_webView || isDisposed())
        return;
    // Out-of-range input is clamped, so 1.5 becomes 1.0. The stored value is updated without
    // waiting for the page.
    const double v = std::clamp(volume, 0.0, 1.0);
    runSnippet(QStringLiteral("if (!v) return; v.volume = %1;").arg(number(v)));
    setVolumeValue(v);
    LoggerService::i(kTag + QStringLiteral("Volume set to: ") + number(v));
}

void ShakaPlayerController::toggleMute() {
    if (!m_webView || isDisposed())
        return;
    // The local state flips before the page is told, so isMuted reflects the request even if the
    // page has no video element.
    const bool muted = !isMuted();
    setIsMuted(muted);
    runSnippet(QStringLiteral("if (!v) return; v.muted = %1;").arg(text(muted)));
    LoggerService::i(kTag + QStringLiteral("Mute toggled: ") + text(muted));
}

// The incoming time is on the presentation timeline that the timeline snippet reports with its
// offset. The snippet subtracts a nonzero presentation start and clamps the result to the seek
// range. For example, start 1000, 1030 seconds and range [20, 40] give 30.
void ShakaPlayerController::seekTo(double seconds) {
    if (!m_webView || isDisposed())
        return;
    runSnippet(QStringLiteral(R"JS(
if (!p || !v) return;
var range = p.seekRange();
var start = null;
try {
  var m = p.getManifest();
  if (m && m.presentationTimeline) start = m.presentationTimeline.getPresentationStartTime();
} catch (e) { console.warn('Presentation start time unavailable: ' + e); }
var target = (typeof start === 'number' && start !== 0) ? %1 - start : %1;
v.currentTime = Math.min(Math.max(target, range.start), range.end);
)JS")
                   .arg(number(seconds)));
}

// Moves 10 seconds ahead, but never past the end of the seek range.
void ShakaPlayerController::skipForward() {
    if (!m_webView || isDisposed())
        return;
    runSnippet(QStringLiteral(
        "if (!p || !v) return; v.currentTime = Math.min(p.seekRange().end, v.currentTime + 10);"));
}

// Moves 10 seconds back, floored at zero rather than at the start of the seek range.
void ShakaPlayerController::skipBackward() {
    if (!m_webView || isDisposed())
        return;
    runSnippet(QStringLiteral("if (!v) return; v.currentTime = Math.max(0, v.currentTime - 10);"));
}

void ShakaPlayerController::jumpToLive() {
    if (!m_webView || isDisposed())
        return;
    runSnippet(QStringLiteral("if (!p || !v) return; v.currentTime = p.seekRange().end;"));
}

void ShakaPlayerController::selectTrack(const QString& type, int id) {
    if (!m_webView || isDisposed())
        return;
    LoggerService::i(kTag + QStringLiteral("Changing ") + type + QStringLiteral(" track to ") +
                     QString::number(id));
    // The type is mapped onto one of three fixed words, so no other string is ever spliced into
    // the script and an unknown type ends the call.
    const QString kind = type == QLatin1String("audio")   ? QStringLiteral("audio")
                         : type == QLatin1String("video") ? QStringLiteral("video")
                         : type == QLatin1String("text")  ? QStringLiteral("text")
                                                          : QString();
    if (kind.isEmpty())
        return;
    // Audio is chosen by the language of the matching variant. A video id of -2 turns adaptive
    // quality back on and clears the fixed pick, while any other video id turns it off and records
    // the pick so videoIdNow can report it at once. A text id of -1 hides subtitles, and the
    // delayed report forces textId to -1.
    runSnippet(QStringLiteral(R"JS(
if (!p || !v) return;
var type = '%1', id = %2;
var variants = p.getVariantTracks();
function byId(list) { return list.find(function (t) { return t.id === id; }) || null; }
if (type === 'audio') {
  var audio = byId(variants.filter(function (t) { return t.audioId !== null && t.audioId !== undefined; }));
  if (audio) p.selectAudioLanguage(audio.language);
  setTimeout(function () { send('sendCurrentTracks', currentTracksNow()); }, 500);
} else if (type === 'video' && id === -2) {
  window.quorvelVideoPick = null;
  p.configure({ abr: { enabled: true } });
  setTimeout(function () { send('sendCurrentTracks', currentTracksNow()); }, 100);
} else if (type === 'video') {
  p.configure({ abr: { enabled: false } });
  var video = byId(variants.filter(function (t) { return t.videoId !== null && t.videoId !== undefined; }));
  if (video) { window.quorvelVideoPick = video.id; p.selectVariantTrack(video, true, 0); }
  setTimeout(function () { send('sendCurrentTracks', currentTracksNow()); }, 500);
} else if (type === 'text') {
  var switchable = typeof p.setTextTrackVisibility === 'function';
  if (id === -1) {
    if (switchable) p.setTextTrackVisibility(false); else p.selectTextTrack(null);
  } else {
    var t = byId(p.getTextTracks());
    if (t) { p.selectTextTrack(t); if (switchable) p.setTextTrackVisibility(true); }
  }
  setTimeout(function () {
    var now = currentTracksNow();
    if (id === -1) now.textId = -1;
    send('sendCurrentTracks', now);
  }, 500);
}
)JS")
                   .arg(kind)
                   .arg(id));
}

// ---- Host handlers --------------------------------------------------------------

QFuture<QVariant> ShakaPlayerController::handleHostCall(const QString& name, const QVariantList& args) {
    // After dispose every call receives a ready null reply.
    if (isDisposed())
        return QtFuture::makeReadyFuture(QVariant());
    // Only the ClearKey handler replies with a value. Its future is returned still pending and is
    // filled in when fulfil completes.
    if (name == QLatin1String("hostClearKey")) {
        auto promise = std::make_shared<QPromise<QVariant>>();
        promise->start();
        QFuture<QVariant> future = promise->future();
        fulfil(_hostClearKey(args), promise);
        return future;
    }
    // Every other handler needs at least one argument, and onFirstFrame is no exception.
    if (args.isEmpty())
        return QtFuture::makeReadyFuture(QVariant());
    const QVariant first = args.first();
    // onFirstFrame carries no message, so it alone skips the object check; for the others a
    // non-object argument is ignored.
    if (first.typeId() != QMetaType::QVariantMap && name != QLatin1String("onFirstFrame"))
        return QtFuture::makeReadyFuture(QVariant());
    const QVariantMap message = first.toMap();
    // A read error from any handler below drops only that message, logged at debug level, and the
    // reply is still null.
    try {
        if (name == QLatin1String("sendTracks"))
            _sendTracks(message);
        else if (name == QLatin1String("sendCurrentTracks"))
            _sendCurrentTracks(message);
        else if (name == QLatin1String("HostSubtitleChannel"))
            _hostSubtitleChannel(message);
        else if (name == QLatin1String("sendTimelineInfo"))
            _sendTimelineInfo(message);
        else if (name == QLatin1String("sendVariantChange"))
            _sendVariantChange(message);
        else if (name == QLatin1String("onFirstFrame"))
            _onFirstFrame();
    } catch (const std::exception& error) {
        LoggerService::d(kTag + QStringLiteral("Dropped a malformed ") + name + QStringLiteral(" message: ") +
                         QString::fromUtf8(error.what()));
    }
    return QtFuture::makeReadyFuture(QVariant());
}

// All three lists are parsed before anything is stored, so a malformed list leaves the previous
// tracks in place.
void ShakaPlayerController::_sendTracks(const QVariantMap& message) {
    AvailableTracks tracks;
    tracks.audio = readTracks(message, QStringLiteral("audio"));
    tracks.video = readTracks(message, QStringLiteral("video"));
    tracks.text = readTracks(message, QStringLiteral("text"));
    setAvailableTracks(tracks);
    LoggerService::i(kTag + QStringLiteral("Tracks updated: %1 audio, %2 video, %3 text")
                                .arg(tracks.audio.size())
                                .arg(tracks.video.size())
                                .arg(tracks.text.size()));
}

void ShakaPlayerController::_sendCurrentTracks(const QVariantMap& message) {
    CurrentTracks current;
    // A missing id becomes nullopt and is stored as such.
    current.videoId = readInt(message, QStringLiteral("videoId"));
    current.actualVideoHeight = readInt(message, QStringLiteral("actualVideoHeight"));
    current.audioId = readInt(message, QStringLiteral("audioId"));
    current.textId = readInt(message, QStringLiteral("textId"));
    setCurrentTracks(current);
    QString video = idText(current.videoId);
    // Auto quality is logged as "Auto", with the playing height when it is known, for example
    // "Auto (720p)".
    if (current.videoId == CurrentTracks::kAutoQuality) {
        video = QStringLiteral("Auto");
        if (current.actualVideoHeight)
            video += QStringLiteral(" (%1p)").arg(*current.actualVideoHeight);
    }
    LoggerService::i(kTag + QStringLiteral("Current tracks updated: audio=") + idText(current.audioId) +
                     QStringLiteral(", video=") + video + QStringLiteral(", text=") + idText(current.textId));
}

void ShakaPlayerController::_hostSubtitleChannel(const QVariantMap& message) {
    // Types other than textCues and clear are ignored.
    const QString type = message.value(QStringLiteral("type")).toString();
    // Parse errors are caught and logged here at error level, so they never reach handleHostCall's
    // debug-level drop.
    try {
        if (type == QLatin1String("textCues")) {
            QVariantList cues;
            // One non-object cue discards the whole batch, and the previous cues stay in place.
            for (const QVariant& element : readList(message, QStringLiteral("cues"))) {
                if (element.typeId() != QMetaType::QVariantMap)
                    throw AppError(QStringLiteral("a cue is not an object"));
                cues.append(QVariant::fromValue(SubtitleCue::fromJson(element.toMap())));
            }
            setSubtitleCues(cues);
            LoggerService::d(kTag + QStringLiteral("Received %1 subtitle cues").arg(cues.size()));
        } else if (type == QLatin1String("clear")) {
            setSubtitleCues({});
            LoggerService::d(kTag + QStringLiteral("Cleared subtitles"));
        }
    } catch (const std::exception& error) {
        LoggerService::e(kTag + QStringLiteral("Error parsing subtitle message: ") +
                         QString::fromUtf8(error.what()));
    }
}

// Every field is read before setTimelineInfo, so any malformed field leaves the previous timeline
// in place.
void ShakaPlayerController::_sendTimelineInfo(const QVariantMap& message) {
    TimelineInfo info;
    info.seekableStart = readDouble(message, QStringLiteral("seekableStart"));
    info.seekableEnd = readDouble(message, QStringLiteral("seekableEnd"));
    info.currentTime = readDouble(message, QStringLiteral("currentTime"));
    info.duration = readDouble(message, QStringLiteral("duration"));
    info.isLive = readBool(message, QStringLiteral("isLive"));
    info.isDvr = readBool(message, QStringLiteral("isDvr"));
    info.presentationTimeOffset = readDouble(message, QStringLiteral("presentationTimeOffset"));
    setTimelineInfo(info);
}

void ShakaPlayerController::_sendVariantChange(const QVariantMap& message) {
    // Both fields are read before the check, so a malformed message is dropped even when it would
    // have been ignored.
    const std::optional<int> height = readInt(message, QStringLiteral("videoHeight"));
    const bool abr = readBool(message, QStringLiteral("isAbrEnabled"));
    // Only the height shown for Auto is updated, and only when Auto is selected and the page
    // reports adaptation on; a fixed pick keeps its own state.
    if (currentTracks().videoId != CurrentTracks::kAutoQuality || !abr)
        return;
    CurrentTracks current = currentTracks();
    current.actualVideoHeight = height;
    setCurrentTracks(current);
    LoggerService::i(kTag + QStringLiteral("ABR variant changed: ") + idText(height) + QStringLiteral("p"));
}

void ShakaPlayerController::_onFirstFrame() {
    // Only the first report counts; later ones return here.
    if (firstFrameReported())
        return;
    LoggerService::i(kTag + QStringLiteral("First frame rendered"));
    reportFirstFrame();
    // The 2-second request can come before the manifest has loaded on a slow
    // machine; by the first frame the tracks are certainly known.
    requestTracks();
}

// The arguments are taken by value so they outlive the coroutine's suspensions. args[0] names the
// method and args[1] holds its payload, and fewer than two arguments give a failure reply.
QCoro::Task<QVariantMap> ShakaPlayerController::_hostClearKey(QVariantList args) {
    if (args.size() < 2)
        co_return failure(QStringLiteral("Invalid arguments"));
    const QString method = args.at(0).toString();
    LoggerService::d(kTag + QStringLiteral("ClearKey: ") + method);
    QPointer<ShakaPlayerController> self(this);
    if (method == QLatin1String("initializeKeys")) {
        // A missing license key and an unparseable one both end in the same failure reply.
        const auto pairs = m_licenseKey ? ClearKeyParser::parseClearKey(*m_licenseKey) : std::nullopt;
        if (!pairs)
            co_return failure(QStringLiteral("Invalid DRM key format"));
        QVariantList keys;
        // Each parsed pair becomes a keyId/key entry taken from its "kid" and "key" values.
        for (const auto& pair : *pairs)
            keys.append(QVariantMap{{QStringLiteral("keyId"), pair.value(QStringLiteral("kid"))},
                                    {QStringLiteral("key"), pair.value(QStringLiteral("key"))}});
        QCoro::Task<QVariantMap> work = m_clearKey->initializeKeys({{QStringLiteral("keys"), keys}});
        // The handler's result map is passed back to the page unchanged, as are the segment
        // results below.
        QVariantMap result = co_await work;
        co_return result;
    }
    if (method == QLatin1String("processInitSegment")) {
        QCoro::Task<QVariantMap> work = m_clearKey->processInitSegment(args.at(1).toMap());
        QVariantMap result = co_await work;
        co_return result;
    }
    if (method == QLatin1String("processMediaSegment")) {
        QCoro::Task<QVariantMap> work = m_clearKey->processMediaSegment(args.at(1).toMap());
        QVariantMap result = co_await work;
        co_return result;
    }
    // An unrecognised method name gets a failure reply that carries the name.
    co_return failure(QStringLiteral("Unknown method: ") + method);
}
