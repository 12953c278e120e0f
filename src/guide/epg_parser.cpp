/*
 * Picks the programmes of one channel that fall on one local day and returns them ordered by start
 * instant.
 */
#include "epg_parser.h"

#include <algorithm>

QList<EPGProgram> EPGParser::getProgrammesForDate(const QString& channelId, const QDateTime& date,
                                                  const QList<EPGProgram>& programmes) {
    const QDate day = date.toLocalTime().date();
    const qint64 dayStart = QDateTime(day, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    // The window is a fixed 24 hours, so on a daylight-saving change day it ends an hour before or
    // after the next local midnight.
    const qint64 dayEnd = dayStart + 86'400'000;

    QList<EPGProgram> kept;
    for (const EPGProgram& p : programmes) {
        if (p.channelId() != channelId)
            continue;
        // A programme is kept if it starts on that local date or overlaps the window. For example,
        // 23:30–00:30 appears on both days.
        const bool startsThatDay = p.startTime().date() == day;
        const bool overlaps = p.startMs() < dayEnd && p.endMs() > dayStart;
        if (startsThatDay || overlaps)
            kept.append(p);
    }
    // std::sort is not stable, so programmes with equal starts may change their relative order.
    std::sort(kept.begin(), kept.end(),
              [](const EPGProgram& a, const EPGProgram& b) { return a.startMs() < b.startMs(); });
    return kept;
}
