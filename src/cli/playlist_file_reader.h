#pragma once

#include "playlist/m3u_playlist_reader.h"

#include <QString>

// Reads a playlist file as a local-file source is read, with the same
// encoding detection, but in chunks: the file is never in memory whole.
class PlaylistFileReader {
public:
    PlaylistFileReader() = delete;

    // Feeds the whole text to `reader` and finishes it. Throws AppError when
    // the file cannot be read (and what the reader throws).
    static void read(const QString& path, M3UPlaylistReader& reader);
};
