/*
 * Defines the category that decryption diagnostics log under.
 */
#include "decryption_debug.h"

Q_LOGGING_CATEGORY(lcDecryption, "quorvel.decryption")
