#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

// One programme of one guide channel, in local time. Immutable; copies share
// one record, and equality is identity: two separately built programmes with
// equal fields are different programmes.
class EPGProgram {
public:
    EPGProgram(QString channelId, QString title, const QDateTime& startTime, const QDateTime& endTime,
               std::optional<QString> description = std::nullopt);

    // From instants in milliseconds since the epoch (UTC), shown in local time.
    static EPGProgram fromEpochMilliseconds(QString channelId, QString title, qint64 startMs, qint64 endMs,
                                            std::optional<QString> description = std::nullopt);

    const QString& channelId() const { return m_data->channelId; }
    const QString& title() const { return m_data->title; }
    const QDateTime& startTime() const {
        makeLocalTimes();
        return m_data->startTime;
    }
    const QDateTime& endTime() const {
        makeLocalTimes();
        return m_data->endTime;
    }
    const std::optional<QString>& description() const { return m_data->description; }

    qint64 startMs() const { return m_data->startMs; }
    qint64 endMs() const { return m_data->endMs; }

    // Against the guide clock.
    bool isLive() const;
    int progress() const;

    bool isLiveAt(const QDateTime& now) const;
    int progressAt(const QDateTime& now) const;
    qint64 durationInMinutes() const;

    friend bool operator==(const EPGProgram& a, const EPGProgram& b) { return a.m_data == b.m_data; }

private:
    struct Data {
        Data(QString channelId, QString title, std::optional<QString> description, qint64 startMs,
             qint64 endMs)
            : channelId(std::move(channelId))
            , title(std::move(title))
            , description(std::move(description))
            , startMs(startMs)
            , endMs(endMs) {}
        QString channelId;
        QString title;
        std::optional<QString> description;
        qint64 startMs;
        qint64 endMs;
        // Made on first use: the C library's local-time lookup costs
        // microseconds, a week's guide holds a million times, and only the
        // schedule of one channel at a time shows them.
        mutable std::once_flag localTimesMade;
        mutable QDateTime startTime;
        mutable QDateTime endTime;
    };
    explicit EPGProgram(std::shared_ptr<const Data> data)
        : m_data(std::move(data)) {}
    void makeLocalTimes() const;

    std::shared_ptr<const Data> m_data;
};
