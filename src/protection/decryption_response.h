#pragma once

#include <QMetaType>
#include <QVariantMap>

// The worker's answer to one request; `data` is the whole result map.
struct DecryptionResponse {
    int requestId = 0;
    bool success = false;
    QVariantMap data;
};

Q_DECLARE_METATYPE(DecryptionResponse)
