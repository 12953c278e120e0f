/*
 * Builds the channel search index lazily on a background worker the first time it is asked for,
 * then hands every later caller the same future.
 */
#include "player_session.h"

#include "playlist/background_task.h"

QFuture<std::shared_ptr<const ChannelSearchIndex>> PlayerSession::searchIndex() const {
    if (!m_searchIndex.isValid())
        m_searchIndex = runInBackground([channels = m_channels] {
            return std::shared_ptr<const ChannelSearchIndex>(std::make_shared<ChannelSearchIndex>(channels));
        });
    return m_searchIndex;
}
