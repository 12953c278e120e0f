#pragma once

#include "clear_key_parser.h"

#include <QByteArray>

// The player page of the stream proxy: Shaka Player with its UI filling the
// window, playing the proxy's manifest, with the ClearKey pairs in the
// player's configuration, talking to the host through window.quorvelHost.
class DrmProxyPage {
public:
    DrmProxyPage() = delete;

    // The page for the proxy on `port`; without pairs the key block is the
    // comment "// Invalid DRM key format".
    static QByteArray html(int port, const std::optional<ClearKeyParser::KeyPairs>& pairs);

    // `text` as a single-quoted JavaScript string whose content can neither
    // end the string nor the script element: anything but letters and digits
    // is written as a \u escape.
    static QString singleQuoted(const QString& text);
};
