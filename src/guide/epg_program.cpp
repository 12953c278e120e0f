/*
 * EPGProgram is a handle to one shared, immutable record. The description stays as a UTF-8 slice
 * and is decoded afresh on each request. Local start and end times are made at most once per
 * record, guarded by a once_flag, so handles shared across threads build them safely. Live checks
 * and progress use only the stored millisecond instants and never touch the local times.
 */
#include "epg_program.h"

#include "guide_clock.h"

#include <QStringDecoder>
#include <cmath>
#include <limits>

namespace {

// No description gives the default slice with length -1, meaning no text. Otherwise the slice
// covers the whole new buffer.
EPGProgram::Utf8Slice utf8Of(const std::optional<QString>& text) {
    if (!text)
        return {};
    QByteArray bytes = text->toUtf8();
    const qsizetype length = bytes.size();
    return {std::move(bytes), 0, length};
}

} // namespace

// The record is built non-const, so the local times taken from the given QDateTimes can be stored
// before it is published as const. Spending the once_flag here means a later makeLocalTimes does
// nothing.
EPGProgram::EPGProgram(QString channelId, QString title, const QDateTime& startTime, const QDateTime& endTime,
                       std::optional<QString> description) {
    auto data = std::make_shared<Data>(std::move(channelId), std::move(title), utf8Of(description),
                                       startTime.toMSecsSinceEpoch(), endTime.toMSecsSinceEpoch());
    std::call_once(data->localTimesMade, [&] {
        data->startTime = startTime.toLocalTime();
        data->endTime = endTime.toLocalTime();
    });
    m_data = std::move(data);
}

EPGProgram EPGProgram::fromEpochMilliseconds(QString channelId, QString title, qint64 startMs, qint64 endMs,
                                             std::optional<QString> description) {
    return fromEpochMilliseconds(std::move(channelId), std::move(title), startMs, endMs, utf8Of(description));
}

EPGProgram EPGProgram::fromEpochMilliseconds(QString channelId, QString title, qint64 startMs, qint64 endMs,
                                             Utf8Slice description) {
    // The record stores the length as qint32, so a longer slice would not fit.
    Q_ASSERT(description.length <= std::numeric_limits<qint32>::max());
    return EPGProgram(std::make_shared<const Data>(std::move(channelId), std::move(title),
                                                   std::move(description), startMs, endMs));
}

// Each call decodes into a new string; no decoded copy is cached.
std::optional<QString> EPGProgram::description() const {
    if (m_data->descriptionLength < 0)
        return std::nullopt;
    // A leading byte-order mark stays a character, as in every other text of a guide.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(
        QByteArrayView(m_data->descriptionBuffer).sliced(m_data->descriptionAt, m_data->descriptionLength));
}

// The raw pointer stays valid while the lambda runs, because this handle holds the shared record.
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

// Both bounds are strict: at exactly the start or end instant the programme is not live.
bool EPGProgram::isLiveAt(const QDateTime& now) const {
    const qint64 nowMs = now.toMSecsSinceEpoch();
    return nowMs > m_data->startMs && nowMs < m_data->endMs;
}

// For example, a programme from 10:00 to 11:00 at 10:15:30 has 930 of 3600 seconds elapsed. That
// is 25.83%, which rounds to 26.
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

// Truncates: a 90-second programme lasts 1 minute. An end before the start gives a negative value.
qint64 EPGProgram::durationInMinutes() const {
    return (m_data->endMs - m_data->startMs) / 60000;
}
