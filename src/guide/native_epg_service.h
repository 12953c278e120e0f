#pragma once

#include "bridge/epg_programme.h"
#include "epg_channel.h"
#include "epg_program.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

// The application's side of the native guide library: finds it beside the
// executable (else the loader's default lookup), initialises it once per
// process, and turns its replies into guide records in local time.
class NativeEpgService {
public:
    NativeEpgService() = delete;

    static QCoro::Task<> initialize();
    static bool initialized();

    static QCoro::Task<QList<EPGChannel>> parseChannelsOnly(QString filePath);
    static QCoro::Task<QList<EPGProgram>> parseEPGForChannels(QString filePath, QStringList channelIds);

    // Throws AppError for a time more than 8,640,000,000,000,000 ms from the epoch.
    static EPGProgram _convertToEPGProgram(const bridge::EpgProgramme& programme);

    // The library's file name on this platform.
    static QString libraryFileName();
};
