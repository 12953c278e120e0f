#pragma once

#include <QLoggingCategory>

// Diagnostic lines of the decryption worker and key handler: console only,
// never the log file, and never a key.
Q_DECLARE_LOGGING_CATEGORY(lcDecryption)
