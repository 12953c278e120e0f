#pragma once

#include "decryption_message_type.h"

#include <QMetaType>
#include <QVariantMap>

// A message to the decryption worker; copied into the worker's thread.
struct DecryptionRequest {
    int requestId = 0;
    DecryptionMessageType type = DecryptionMessageType::dispose;
    QVariantMap data;
};

Q_DECLARE_METATYPE(DecryptionRequest)
