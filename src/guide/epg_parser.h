#pragma once

#include "epg_program.h"

#include <QDateTime>
#include <QList>

class EPGParser {
public:
    EPGParser() = delete;

    // The channel's programmes of the local day that holds `date`, by start time.
    // The day is a fixed 86,400-second window from local midnight; a programme
    // that runs past midnight is listed on both days.
    static QList<EPGProgram> getProgrammesForDate(const QString& channelId, const QDateTime& date,
                                                  const QList<EPGProgram>& programmes);
};
