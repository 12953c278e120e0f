#pragma once

#include "m3u_parse_result.h"
#include "m3u_source.h"

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

class LoadControl;

// The one entry point for what screens do with playlist sources: list,
// create, update, delete, refresh the cached download, and load a source into
// entries. Failures are raised as AppError for the caller to show.
// User-interface thread only; file work, decoding and parsing run off it.
class M3USourceService {
public:
    M3USourceService() = delete;

    // Starts loading a programme guide (address, the source's headers or
    // nothing, its user agent). loadSource does not wait for it; a failure is
    // only logged. Registered at start-up by the guide subsystem; until then
    // loading a source starts no guide load.
    using EpgLoadStarter = std::function<QCoro::Task<>(QString url, std::optional<HeaderMap> headers,
                                                       std::optional<QString> userAgent)>;
    static void setEpgLoadStarter(EpgLoadStarter starter);
    static EpgLoadStarter epgLoadStarter();

    static QCoro::Task<QList<M3USource>> getAllSources();
    // The stored source with its new id.
    static QCoro::Task<M3USource> createSource(QString name, M3USourceType type, QString content,
                                               std::optional<QString> userAgent = {},
                                               std::optional<QString> epgUrl = {},
                                               std::optional<HeaderMap> customHeaders = {});
    static QCoro::Task<> updateSource(M3USource source);
    // Deletes the cached download, then the row.
    static QCoro::Task<> deleteSource(M3USource source);
    // Downloads an online source anew and stores the new cache path and time;
    // returns the stored source.
    static QCoro::Task<M3USource> updateSourceCache(M3USource source);

    // The entries and the guide address the playlist declared. An online
    // source is downloaded only when it has no cached copy. `control`, when
    // given, receives the progress figures and can cancel (LoadCancelled).
    static QCoro::Task<M3USourceLoadResult> loadSource(M3USource source,
                                                       std::shared_ptr<LoadControl> control = {});
    // The same, merged into channels while it is read: what opening a source
    // needs, without ever holding the entries and the channels together.
    static QCoro::Task<M3USourceOpenResult> openSource(M3USource source,
                                                       std::shared_ptr<LoadControl> control = {});

    // The unsaved local-file source for a file chosen in the file chooser
    // ("m3u", "m3u8", "txt"): named after the file without that extension.
    static M3USource sourceFromPickedFile(const QString& path);

    static bool validateM3UContent(const QString& text);
    static bool validateUrl(const QString& text);
};
