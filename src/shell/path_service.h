#pragma once

#include <QString>

// Where every file of the program lives, below one per-user data directory.
// Each directory operation creates the directory (with parents) when missing
// and throws AppError when it cannot.
class PathService {
public:
    PathService() = delete;

    static QString getAppSupportDirectory();
    static QString getSettingsDirectory();
    static QString getDatabasesDirectory();
    static QString getDatabasePath();
    static QString getCacheDirectory();
    static QString getM3UCacheDirectory();
    static QString getEPGCacheDirectory();
    static QString getFontsDirectory();
    static QString getLogsDirectory();
};
