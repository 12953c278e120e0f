#pragma once

#include "shell/ordered_map.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The global guide section's reading and writing of its three settings.
class GlobalEPGSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // { url, userAgent, headers }: the stored values, headers as "Name: value" lines.
    Q_INVOKABLE QVariantMap load() const;
    // Stores the fields; "" when all went well, else the error text. The URL
    // and user agent are stored before the headers are read, so they stay
    // stored when the headers are refused.
    Q_INVOKABLE QString save(const QString& url, const QString& userAgent, const QString& headers) const;
    Q_INVOKABLE void reset() const;

    // One header per line, "Name: value"; blank lines skipped, a later name
    // replaces an earlier one. Throws AppError for a line without a colon or
    // with an empty name.
    static HeaderMap parseHeaders(const QString& text);
};
