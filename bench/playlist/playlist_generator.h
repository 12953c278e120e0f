#pragma once

#include <QByteArray>
#include <QtGlobal>

// Seeded playlists shaped like large real ones: tvg attributes, a few
// hundred groups, CJK names and names with commas, about 30 % of channels
// with several routes (some far apart), #EXTVLCOPT and #KODIPROP lines,
// "|" parameters, and the CRLF, byte-order-mark and GBK variants.
class PlaylistGenerator {
public:
    struct Options {
        int entries = 10000;
        quint64 seed = 1;
        bool gbk = false;
        bool crlf = false;
        bool bom = false;
    };

    PlaylistGenerator() = delete;

    // The same options always give the same bytes.
    static QByteArray generate(const Options& options);
};
