#pragma once

#include <QByteArray>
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

    // Valid UTF-8 text held as a slice of a shared buffer; a negative length
    // means no text.
    struct Utf8Slice {
        QByteArray buffer;
        qsizetype at = 0;
        qsizetype length = -1;
    };
    // The description stays in `description.buffer`: a week's guide holds
    // hundreds of thousands of descriptions, and one string each would take
    // twice their UTF-8 size again while only one channel's show at a time.
    static EPGProgram fromEpochMilliseconds(QString channelId, QString title, qint64 startMs, qint64 endMs,
                                            Utf8Slice description);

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
    std::optional<QString> description() const;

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
        Data(QString channelId, QString title, Utf8Slice description, qint64 startMs, qint64 endMs)
            : channelId(std::move(channelId))
            , title(std::move(title))
            , descriptionBuffer(std::move(description.buffer))
            , descriptionAt(description.at)
            , startMs(startMs)
            , endMs(endMs)
            , descriptionLength(description.length < 0 ? -1 : qint32(description.length)) {}
        QString channelId;
        QString title;
        QByteArray descriptionBuffer;
        qsizetype descriptionAt;
        qint64 startMs;
        qint64 endMs;
        qint32 descriptionLength; // -1: none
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
