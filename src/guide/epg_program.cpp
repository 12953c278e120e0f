#include "epg_program.h"

#include "guide_clock.h"

#include <cmath>

EPGProgram::EPGProgram(QString channelId, QString title, const QDateTime& startTime, const QDateTime& endTime,
                       std::optional<QString> description) {
    auto data = std::make_shared<Data>(std::move(channelId), std::move(title), std::move(description),
                                       startTime.toMSecsSinceEpoch(), endTime.toMSecsSinceEpoch());
    std::call_once(data->localTimesMade, [&] {
        data->startTime = startTime.toLocalTime();
        data->endTime = endTime.toLocalTime();
    });
    m_data = std::move(data);
}

EPGProgram EPGProgram::fromEpochMilliseconds(QString channelId, QString title, qint64 startMs, qint64 endMs,
                                             std::optional<QString> description) {
    return EPGProgram(std::make_shared<const Data>(std::move(channelId), std::move(title),
                                                   std::move(description), startMs, endMs));
}

void EPGProgram::makeLocalTimes() const {
    std::call_once(m_data->localTimesMade, [data = m_data.get()] {
        data->startTime = QDateTime::fromMSecsSinceEpoch(data->startMs, Qt::LocalTime);
        data->endTime = QDateTime::fromMSecsSinceEpoch(data->endMs, Qt::LocalTime);
    });
}

bool EPGProgram::isLive() const {
    return isLiveAt(GuideClock::now());
}

int EPGProgram::progress() const {
    return progressAt(GuideClock::now());
}

bool EPGProgram::isLiveAt(const QDateTime& now) const {
    const qint64 nowMs = now.toMSecsSinceEpoch();
    return nowMs > m_data->startMs && nowMs < m_data->endMs;
}

int EPGProgram::progressAt(const QDateTime& now) const {
    if (!isLiveAt(now))
        return 0;
    // Whole seconds, truncated towards zero, as the percentage is defined on them.
    const qint64 elapsed = (now.toMSecsSinceEpoch() - m_data->startMs) / 1000;
    const qint64 total = (m_data->endMs - m_data->startMs) / 1000;
    if (total <= 0)
        return 0; // a programme shorter than a second has no meaningful share
    return int(std::round(double(elapsed) / double(total) * 100));
}

qint64 EPGProgram::durationInMinutes() const {
    return (m_data->endMs - m_data->startMs) / 60000;
}
