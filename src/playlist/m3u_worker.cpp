/*
 * Runs M3UParser::mergeChannelsToRoutes on a QtConcurrent pool thread over its own moved copy of
 * the entries, turning any std::exception it throws into a logged error and an empty list.
 */
#include "m3u_worker.h"

#include "m3u_parser.h"
#include "shell/logger_service.h"

#include <QtConcurrent/QtConcurrentRun>
#include <exception>

QFuture<QList<ChannelWithRoutes>> M3UWorker::mergeChannelsInBackground(QList<M3UChannel> entries) {
    return QtConcurrent::run([entries = std::move(entries)]() -> QList<ChannelWithRoutes> {
        try {
            return M3UParser::mergeChannelsToRoutes(entries);
        } catch (const std::exception& error) {
            LoggerService::e(QStringLiteral("Background channel merge failed"),
                             QString::fromUtf8(error.what()));
            return {};
        }
    });
}
