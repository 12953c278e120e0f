/*
 * Builds a channel's diagnostic text, writing "null" for absent optional fields and the headers as
 * a braced list.
 */
#include "m3u_channel.h"

namespace {

QString orNull(const std::optional<QString>& v) {
    return v ? *v : QStringLiteral("null");
}

QString headersText(const std::optional<HeaderMap>& headers) {
    if (!headers)
        return QStringLiteral("null");
    QStringList parts;
    for (const auto& [name, value] : *headers)
        parts.append(name + QStringLiteral(": ") + value);
    // Two headers give {Referer: a, User-Agent: b}, and an empty map gives {}.
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

} // namespace

QString M3UChannel::toString() const {
    return QStringLiteral("M3UChannel(id: ") + id + QStringLiteral(", name: ") + name +
           QStringLiteral(", url: ") + url + QStringLiteral(", logo: ") + orNull(logo) +
           QStringLiteral(", group: ") + group + QStringLiteral(", streamType: ") + streamType +
           QStringLiteral(", licenseType: ") + orNull(licenseType) + QStringLiteral(", headers: ") +
           headersText(headers) + u')';
}
