#pragma once

#include "nullable.h"
#include "shell/ordered_map.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

// The stored number of a source type is its position here.
enum class M3USourceType { localFile = 0, onlineUrl = 1, textContent = 2 };

// "M3USourceType.localFile", ...
QString toText(M3USourceType type);

// A playlist the user registered. Immutable: a changed source is a new
// record made with copyWith.
class M3USource {
public:
    struct Options {
        std::optional<qint64> id;
        std::optional<QString> cacheFilePath;
        std::optional<QDateTime> cacheTime;
        std::optional<QString> userAgent;
        std::optional<QString> epgUrl;
        std::optional<HeaderMap> customHeaders;
        std::optional<QDateTime> createdAt; // now when absent
        std::optional<QDateTime> updatedAt; // now when absent
    };

    // Omitted members keep the field; a Nullable replaces it (possibly with nothing).
    struct Changes {
        std::optional<qint64> id;
        std::optional<QString> name;
        std::optional<QString> content;
        std::optional<QDateTime> updatedAt;
        std::optional<Nullable<QString>> cacheFilePath;
        std::optional<Nullable<QDateTime>> cacheTime;
        std::optional<Nullable<QString>> userAgent;
        std::optional<Nullable<QString>> epgUrl;
        std::optional<Nullable<HeaderMap>> customHeaders;
    };

    M3USource(QString name, M3USourceType type, QString content, Options options = {});

    const std::optional<qint64>& id() const { return m_id; }
    const QString& name() const { return m_name; }
    M3USourceType type() const { return m_type; }
    const QString& content() const { return m_content; }
    const std::optional<QString>& cacheFilePath() const { return m_cacheFilePath; }
    const std::optional<QDateTime>& cacheTime() const { return m_cacheTime; }
    const std::optional<QString>& userAgent() const { return m_userAgent; }
    const std::optional<QString>& epgUrl() const { return m_epgUrl; }
    const std::optional<HeaderMap>& customHeaders() const { return m_customHeaders; }
    const QDateTime& createdAt() const { return m_createdAt; }
    const QDateTime& updatedAt() const { return m_updatedAt; }

    // The database row: times as milliseconds since the epoch, headers as JSON
    // text in insertion order, absent values as null.
    QVariantMap toMap() const;

    // Throws AppError when "customHeaders" is not a JSON object of text values
    // or "type" is not a known position.
    static M3USource fromMap(const QVariantMap& row);

    M3USource copyWith(const Changes& changes) const;

private:
    std::optional<qint64> m_id;
    QString m_name;
    M3USourceType m_type;
    QString m_content;
    std::optional<QString> m_cacheFilePath;
    std::optional<QDateTime> m_cacheTime;
    std::optional<QString> m_userAgent;
    std::optional<QString> m_epgUrl;
    std::optional<HeaderMap> m_customHeaders;
    QDateTime m_createdAt;
    QDateTime m_updatedAt;
};
