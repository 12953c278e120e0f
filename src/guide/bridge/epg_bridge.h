#pragma once

#include "epg_channel.h"
#include "epg_programme.h"
#include "wire_writer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace bridge {

// The run time of the guide library's call boundary: loads the library once
// per process, checks its interface hash, and issues calls that are answered
// on a one-shot reply port. The library replies on its own threads; the port
// only copies the message and completes a future, so the awaiting coroutine
// resumes on its own thread (which needs an event loop).
class EpgBridge {
public:
    EpgBridge() = delete;

    static constexpr int32_t kCrateApiParseEpgChannelsOnly = 1;
    static constexpr int32_t kCrateApiParseEpgForChannels = 2;

    // `library`: a file path, or a bare name for the loader's default lookup.
    // Throws AppError when the library cannot be loaded, lacks an entry point,
    // has another interface hash, or the bridge is already initialised.
    static void initialize(const QString& library);
    static bool isInitialized();

    // A writer whose buffer the library allocated, ready to hand over with a call.
    static WireWriter argumentWriter();

    // Issues `function` with the written arguments and returns the reply of
    // kind 0 whole (kind byte included); kinds 1 and 3 are raised with the
    // library's text, any other kind as "Unsupported message (action=N)".
    static QCoro::Task<QByteArray> call(int32_t function, WireWriter arguments);

    static QCoro::Task<QList<EpgChannel>> parseEpgChannelsOnly(QString path);
    static QCoro::Task<QList<EpgProgramme>> parseEpgForChannels(QString path, QStringList channelIds,
                                                                int32_t days);
    // The same call, returning the checked reply for decoding record by record
    // (WireReader from offset 1: a count, then the programmes).
    static QCoro::Task<QByteArray> parseEpgForChannelsReply(QString path, QStringList channelIds,
                                                            int32_t days);

    // The raise of call() for a reply message, for callers decoding replies themselves.
    static void checkReply(const QByteArray& reply);
};

} // namespace bridge
