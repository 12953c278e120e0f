#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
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
    const QDateTime& startTime() const { return m_data->startTime; }
    const QDateTime& endTime() const { return m_data->endTime; }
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
        QString channelId;
        QString title;
        QDateTime startTime;
        QDateTime endTime;
        std::optional<QString> description;
        qint64 startMs;
        qint64 endMs;
    };
    explicit EPGProgram(std::shared_ptr<const Data> data)
        : m_data(std::move(data)) {}

    std::shared_ptr<const Data> m_data;
};
