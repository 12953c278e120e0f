/*
 * Chooses the engine for a channel and builds its request. DASH or ClearKey routes always go to
 * the web-view engine; others go to VLC or MediaKit by the user's setting. Engines live in a
 * static table of three creators filled by registerEngine; an empty entry yields an
 * UnavailablePlayerController carrying the engine's log tag and fixed message. Request headers
 * come from four layers merged into one HeaderMap, or none when all are empty.
 */
#include "player_factory.h"

#include "shell/log_redaction.h"
#include "shell/logger_service.h"
#include "shell/settings_service.h"
#include "unavailable_player_controller.h"

#include <array>

namespace {

const QString kUserAgent = QStringLiteral("user-agent");

// A function-local static, so the table exists before any registration whatever the order of
// static initialisation; it is indexed by the Engine value, 0 to 2.
std::array<PlayerFactory::Creator, 3>& creators() {
    static std::array<PlayerFactory::Creator, 3> table;
    return table;
}

std::unique_ptr<PlayerController> make(PlayerFactory::Engine engine, const PlayerRequest& request,
                                       const QString& logTag, QLatin1StringView unavailable) {
    // An empty std::function tests false, so an engine never registered, or removed, falls through
    // to the unavailable controller.
    if (const auto& creator = creators()[std::size_t(engine)])
        return creator(request);
    return std::make_unique<UnavailablePlayerController>(logTag, QString(unavailable));
}

void insertAll(HeaderMap& into, const HeaderMap& from) {
    for (const auto& [name, value] : from)
        into.insert(name, value);
}

void logStandardStream(const QString& controller, const M3UChannel& channel,
                       const std::optional<HeaderMap>& headers) {
    LoggerService::i(QStringLiteral("[PlayerFactory] Creating ") + controller +
                     QStringLiteral(" for standard stream"));
    LoggerService::i(QStringLiteral("[PlayerFactory] URL: ") + LogRedaction::url(channel.url));
    LoggerService::i(QStringLiteral("[PlayerFactory] Stream Type: ") + channel.streamType);
    if (headers)
        LoggerService::i(QStringLiteral("[PlayerFactory] Headers: ") + LogRedaction::headers(*headers));
}

} // namespace

std::unique_ptr<PlayerController> PlayerFactory::createPlayer(const M3UChannel& channel,
                                                              const M3USource& source) {
    // licenseKey starts empty; only the web-view path below passes the channel's key on.
    PlayerRequest request{channel.url, _mergeHeadersWithGlobal(channel, source), std::nullopt};

    // Tested before the engine setting, so the user's choice never applies to these routes.
    if (_isMpdClearkeyStream(channel)) {
        request.licenseKey = channel.licenseKey;
        LoggerService::i(QStringLiteral("[PlayerFactory] Creating ShakaPlayerController for MPD + Clearkey"));
        LoggerService::i(QStringLiteral("[PlayerFactory] URL: ") + LogRedaction::url(channel.url));
        // Only whether a key exists is logged, never the key itself.
        const bool hasKey = channel.licenseKey && !channel.licenseKey->isEmpty();
        LoggerService::i(QStringLiteral("[PlayerFactory] DRM key present: ") +
                         (hasKey ? QStringLiteral("yes") : QStringLiteral("no")));
        if (request.headers)
            LoggerService::i(QStringLiteral("[PlayerFactory] Merged Headers (3-layer): ") +
                             LogRedaction::headers(*request.headers));
        return make(Engine::webView, request, QStringLiteral("[ShakaPlayer]"), kDashUnavailable);
    }

    if (SettingsService::getPlayerEngine() == PlayerEngine::vlc) {
        logStandardStream(QStringLiteral("VlcPlayerController"), channel, request.headers);
        return make(Engine::vlc, request, QStringLiteral("[VLC]"), kVlcUnavailable);
    }

    logStandardStream(QStringLiteral("MediaKitPlayerController"), channel, request.headers);
    return make(Engine::mediaKit, request, QStringLiteral("[MediaKit]"), kMpvUnavailable);
}

bool PlayerFactory::canSwitchPlayerEngine(const M3UChannel& channel) {
    return !_isMpdClearkeyStream(channel);
}

void PlayerFactory::registerEngine(Engine engine, Creator creator) {
    creators()[std::size_t(engine)] = std::move(creator);
}

bool PlayerFactory::_isMpdClearkeyStream(const M3UChannel& channel) {
    // A non-empty key alone decides, whatever the stream type; the type is compared
    // case-insensitively with "mpd" and "dash", the license type by a "clearkey" substring, so
    // "DASH" or "org.w3.ClearKey" both return true.
    if (channel.licenseKey && !channel.licenseKey->isEmpty())
        return true;
    const QString type = channel.streamType.toLower();
    if (type == QLatin1String("mpd") || type == QLatin1String("dash"))
        return true;
    return channel.licenseType &&
           channel.licenseType->contains(QLatin1String("clearkey"), Qt::CaseInsensitive);
}

std::optional<HeaderMap> PlayerFactory::_mergeHeadersWithGlobal(const M3UChannel& channel,
                                                                const M3USource& source) {
    HeaderMap merged;
    // Stored under the lowercase key "user-agent"; since keys compare exactly, a later
    // "User-Agent" header sits beside it instead of replacing it.
    if (const auto ua = SettingsService::getGlobalUserAgent(); ua && !ua->isEmpty())
        merged.insert(kUserAgent, *ua);
    insertAll(merged, SettingsService::getGlobalHeaders());
    if (const auto sourceHeaders = _parseSourceHeaders(source))
        insertAll(merged, *sourceHeaders);
    if (channel.headers)
        insertAll(merged, *channel.headers);
    // An empty merge becomes nullopt, keeping PlayerRequest's rule that headers are never an empty
    // map.
    if (merged.isEmpty())
        return std::nullopt;
    return merged;
}

// The source's custom headers are already text, so copying them cannot fail.
std::optional<HeaderMap> PlayerFactory::_parseSourceHeaders(const M3USource& source) {
    HeaderMap headers;
    if (source.userAgent() && !source.userAgent()->isEmpty())
        headers.insert(kUserAgent, *source.userAgent());
    if (source.customHeaders())
        insertAll(headers, *source.customHeaders());
    if (headers.isEmpty())
        return std::nullopt;
    return headers;
}
