/*
 * Converts an M3USource to and from a database row and makes altered copies of it. toMap writes
 * absent values as null, times as epoch milliseconds and headers as JSON text, and fromMap reads
 * that same shape back. Missing creation or update times are filled by the constructor with the
 * current time. copyWith copies the record and overwrites only the members a Changes value
 * carries.
 */
#include "m3u_source.h"

#include "shell/app_error.h"
#include "shell/json_maps.h"

namespace {

// An absent value becomes an invalid QVariant, which the row stores as null.
QVariant nullable(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant();
}

QVariant millis(const std::optional<QDateTime>& time) {
    return time ? QVariant(time->toMSecsSinceEpoch()) : QVariant();
}

// Both null and invalid variants count as absent; any other value is converted to text.
std::optional<QString> optionalText(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return v.toString();
}

std::optional<QDateTime> optionalTime(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    // Read back as local time, the same zone QDateTime::currentDateTime gives the constructor.
    return QDateTime::fromMSecsSinceEpoch(v.toLongLong(), Qt::LocalTime);
}

// An outer nullopt keeps the field; a present Nullable always overwrites it, so Nullable holding
// nullopt clears the field.
template <typename T>
void apply(std::optional<T>& field, const std::optional<Nullable<T>>& change) {
    if (change)
        field = change->value;
}

} // namespace

QString toText(M3USourceType type) {
    switch (type) {
    case M3USourceType::localFile:
        return QStringLiteral("M3USourceType.localFile");
    case M3USourceType::onlineUrl:
        return QStringLiteral("M3USourceType.onlineUrl");
    case M3USourceType::textContent:
        return QStringLiteral("M3USourceType.textContent");
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

// Each missing time reads the clock separately, so a new record's two times can differ slightly.
M3USource::M3USource(QString name, M3USourceType type, QString content, Options options)
    : m_id(options.id)
    , m_name(std::move(name))
    , m_type(type)
    , m_content(std::move(content))
    , m_cacheFilePath(std::move(options.cacheFilePath))
    , m_cacheTime(std::move(options.cacheTime))
    , m_userAgent(std::move(options.userAgent))
    , m_epgUrl(std::move(options.epgUrl))
    , m_customHeaders(std::move(options.customHeaders))
    , m_createdAt(options.createdAt.value_or(QDateTime::currentDateTime()))
    , m_updatedAt(options.updatedAt.value_or(QDateTime::currentDateTime())) {}

QVariantMap M3USource::toMap() const {
    return {
        {QStringLiteral("id"), m_id ? QVariant(*m_id) : QVariant()},
        {QStringLiteral("name"), m_name},
        {QStringLiteral("type"), int(m_type)},
        {QStringLiteral("content"), m_content},
        {QStringLiteral("cacheFilePath"), nullable(m_cacheFilePath)},
        {QStringLiteral("cacheTime"), millis(m_cacheTime)},
        {QStringLiteral("userAgent"), nullable(m_userAgent)},
        {QStringLiteral("epgUrl"), nullable(m_epgUrl)},
        {QStringLiteral("customHeaders"),
         m_customHeaders ? QVariant(JsonMaps::write(*m_customHeaders)) : QVariant()},
        {QStringLiteral("createdAt"), m_createdAt.toMSecsSinceEpoch()},
        {QStringLiteral("updatedAt"), m_updatedAt.toMSecsSinceEpoch()},
    };
}

M3USource M3USource::fromMap(const QVariantMap& row) {
    bool ok = false;
    const int type = row.value(QStringLiteral("type")).toInt(&ok);
    // Positions 0 to 2 are accepted; "5", or "abc" where toInt clears ok, throws.
    if (!ok || type < 0 || type > int(M3USourceType::textContent))
        throw AppError(QStringLiteral("Unknown source type: ") +
                       row.value(QStringLiteral("type")).toString());

    Options options;
    const QVariant id = row.value(QStringLiteral("id"));
    if (!id.isNull() && id.isValid())
        options.id = id.toLongLong();
    options.cacheFilePath = optionalText(row.value(QStringLiteral("cacheFilePath")));
    options.cacheTime = optionalTime(row.value(QStringLiteral("cacheTime")));
    options.userAgent = optionalText(row.value(QStringLiteral("userAgent")));
    options.epgUrl = optionalText(row.value(QStringLiteral("epgUrl")));
    // Headers are parsed only when the column is not null; text that is not a JSON object of
    // strings throws.
    if (const auto headers = optionalText(row.value(QStringLiteral("customHeaders"))))
        options.customHeaders = JsonMaps::readStrictStringMap(*headers);
    options.createdAt = optionalTime(row.value(QStringLiteral("createdAt")));
    options.updatedAt = optionalTime(row.value(QStringLiteral("updatedAt")));
    return M3USource(row.value(QStringLiteral("name")).toString(), M3USourceType(type),
                     row.value(QStringLiteral("content")).toString(), std::move(options));
}

M3USource M3USource::copyWith(const Changes& changes) const {
    // type and createdAt always come from this record, since Changes has no member for them.
    M3USource out = *this;
    if (changes.id)
        out.m_id = changes.id;
    if (changes.name)
        out.m_name = *changes.name;
    if (changes.content)
        out.m_content = *changes.content;
    if (changes.updatedAt)
        out.m_updatedAt = *changes.updatedAt;
    apply(out.m_cacheFilePath, changes.cacheFilePath);
    apply(out.m_cacheTime, changes.cacheTime);
    apply(out.m_userAgent, changes.userAgent);
    apply(out.m_epgUrl, changes.epgUrl);
    apply(out.m_customHeaders, changes.customHeaders);
    return out;
}
