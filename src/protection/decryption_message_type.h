/*
 * The kinds of request the decryption worker handles.
 */
#pragma once

enum class DecryptionMessageType { processInitSegment, processMediaSegment, dispose };
