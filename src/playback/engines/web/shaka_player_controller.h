#pragma once

#include "playback/player_controller.h"
#include "shell/ordered_map.h"

#include <QFuture>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QVariantList>
#include <memory>
#include <optional>

class DrmProxyService;
class ShakaHostBridge;
class WebClearKeyHandler;

// ShakaPlayerController is the web-view engine (log tag "[ShakaPlayer]"): it
// plays DASH routes, with or without ClearKey keys, in a web view running
// Shaka Player against a local stream proxy. The proxy serves the player page
// with the keys in the player's configuration and forwards manifest and
// segments with the channel's headers; the web view decrypts by itself. The
// controller commands the page with short snippets and hears back through
// host handlers called on one published bridge object.
//
// The web view belongs to the controller, not to the video surface, so it
// stays one instance (and the page loads once) however often the surface is
// rebuilt; ShakaWebViewSlot lends it to whichever surface shows it.
class ShakaPlayerController : public PlayerController {
    Q_OBJECT

public:
    ShakaPlayerController(QString url, std::optional<QString> licenseKey, std::optional<HeaderMap> headers,
                          QObject* parent = nullptr);
    ~ShakaPlayerController() override;

    QCoro::Task<> initialize() override;
    QCoro::Task<> dispose() override;
    QUrl buildPlayer() const override;

    void setVolume(double volume) override;
    void toggleMute() override;
    void seekTo(double seconds) override;
    void skipForward() override;
    void skipBackward() override;
    void jumpToLive() override;
    void selectTrack(const QString& type, int id) override;

    // Shows the web view inside `slot`, making it on the first call; nothing
    // but a log line until the proxy runs.
    void attachWebView(QQuickItem* slot);
    // The slot goes away; the web view survives it unless the controller is disposed.
    void detachWebView(QQuickItem* slot);

    // Null until a surface first showed the page, and again after dispose.
    QQuickItem* webView() const { return m_webView; }
    // 0 until the proxy runs.
    int proxyPort() const { return m_proxyPort; }
    // "http://localhost:PORT/player"; empty until the proxy runs.
    QString pageAddress() const;

    // What a host handler called by the page answers; a null QVariant for
    // the handlers that reply nothing.
    QFuture<QVariant> handleHostCall(const QString& name, const QVariantList& args);

    static constexpr int kTimelinePollMs = 500;
    static constexpr int kTrackRequestDelayMs = 2000;

    // The platform this build runs on, as logged: "linux", "windows", "macos".
    static QString platformName();

private Q_SLOTS:
    // The web view's events, connected by name since its type is QML's.
    void onLoadStarted(const QString& address);
    void onLoadSucceeded(const QString& address);
    void onLoadFailed(const QString& address, int domain, int code, const QString& message);
    void onConsoleMessage(int level, const QString& message);
    void onRenderProcessGone(int status, int exitCode);

private:
    void createWebView(QQuickItem* slot);
    void runSnippet(const QString& body);
    void requestTracks();
    void startTimelinePolling();

    void _sendTracks(const QVariantMap& message);
    void _sendCurrentTracks(const QVariantMap& message);
    void _hostSubtitleChannel(const QVariantMap& message);
    void _sendTimelineInfo(const QVariantMap& message);
    void _sendVariantChange(const QVariantMap& message);
    void _onFirstFrame();
    QCoro::Task<QVariantMap> _hostClearKey(QVariantList args);

    // The console text with every form of the stream's keys masked.
    QString withoutKeys(const QString& text) const;

    QString m_url;
    std::optional<QString> m_licenseKey;
    std::optional<HeaderMap> m_headers;
    std::unique_ptr<DrmProxyService> m_proxy;
    std::unique_ptr<WebClearKeyHandler> m_clearKey;
    ShakaHostBridge* m_bridge = nullptr;
    QPointer<QQuickItem> m_webView;
    int m_proxyPort = 0;
    QTimer m_timelineTimer;
    QTimer m_trackRequestTimer;
    QStringList m_keyForms; // the keys as they could appear in a console line
    bool m_initializing = false;
    bool m_initialized = false;
};
