#pragma once

#include "playlist/m3u_playlist_reader.h"

#include <QString>
#include <functional>

// Reads a playlist file as a local-file source is read, with the same
// encoding detection, but in chunks: the file is never in memory whole.
class PlaylistFileReader {
public:
    PlaylistFileReader() = delete;

    // Feeds the whole text to the reader that `start` returns and finishes it.
    // `start` is called once, and once more when the text has to be read again
    // from its start (a file not in UTF-8): it then returns a fresh reader, and
    // what the first one passed on is to be dropped. Throws AppError when the
    // file cannot be read (and what the reader throws).
    static void read(const QString& path, const std::function<M3UPlaylistReader&()>& start);
};
