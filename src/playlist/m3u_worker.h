#pragma once

#include "channel_with_routes.h"

#include <QFuture>
#include <QList>

// Runs the merge of a large playlist off the UI thread.
class M3UWorker {
public:
    M3UWorker() = delete;

    // Merges on a pool thread that works on its own copy of the entries; the
    // future (co_await-able with QCoro) gives the channels, or an empty list
    // when the merge failed.
    static QFuture<QList<ChannelWithRoutes>> mergeChannelsInBackground(QList<M3UChannel> entries);
};
