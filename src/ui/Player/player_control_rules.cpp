/*
 * Turns timeline, volume and track data into the numbers, strings and menu rows the player
 * controls show. Each function is static and uses only its arguments. The track menus first
 * collapse duplicates and then build rows with a check mark on the current choice.
 */
#include "player_control_rules.h"

#include <QDateTime>
#include <QSet>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace {

// Prefixed to the title of the checked row, so the mark is part of the shown text as well as the
// checked flag.
const QString kCheck = QStringLiteral("\u2713 ");

// A blank name says no more than a missing one.
std::optional<QString> named(const std::optional<QString>& text) {
    if (text && !text->isEmpty())
        return text;
    return std::nullopt;
}

// Keeps the first track for each key in input order. The key is the language, or the id as text
// when the language is missing or blank.
QList<Track> firstPerLanguage(const QList<Track>& tracks) {
    QList<Track> out;
    QSet<QString> seen;
    for (const Track& t : tracks) {
        const QString key = named(t.language).value_or(QString::number(t.id));
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(t);
    }
    return out;
}

QVariantMap row(const QString& title, const QString& description, int id, bool checked) {
    return {{QStringLiteral("title"), checked ? kCheck + title : title},
            {QStringLiteral("description"), description},
            {QStringLiteral("id"), id},
            {QStringLiteral("checked"), checked}};
}

} // namespace

// With start 10, end 110 and current time 60, the result is 0.5. A current time of 200 is clamped
// to 1. An infinite, zero or negative range gives 0.
double PlayerControlRules::calculateProgress(const TimelineInfo& timeline) {
    const double range = timeline.seekableEnd - timeline.seekableStart;
    if (!std::isfinite(range) || range <= 0)
        return 0.0;
    const double progress = (timeline.currentTime - timeline.seekableStart) / range;
    // A NaN current time makes progress NaN, which std::clamp cannot handle, so it is mapped to 0
    // first.
    return std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
}

double PlayerControlRules::calculateTimeFromPosition(const TimelineInfo& timeline, double fraction) {
    const double range = timeline.seekableEnd - timeline.seekableStart;
    // The negated comparison also catches a NaN range. In that case the offset is added as given,
    // without the zero floor used below.
    if (!(range > 0))
        return timeline.seekableStart + timeline.presentationTimeOffset;
    const double offset = timeline.presentationTimeOffset > 0 ? timeline.presentationTimeOffset : 0.0;
    // With start 100, end 200, fraction 0.25 and offset 5, the result is 130. The fraction is not
    // clamped, so values outside 0..1 land outside the range.
    return timeline.seekableStart + fraction * range + offset;
}

QString PlayerControlRules::formatTimestamp(double seconds) {
    // The value is truncated toward zero at millisecond precision: 1.9999 seconds becomes 1999 ms.
    // It is read as UTC and then shown in local time.
    const auto ms = qint64(std::trunc(seconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

PlayerControlRules::VolumeLevel PlayerControlRules::volumeLevel(double volume, bool muted) {
    // Muted or exactly 0 gives VolumeOff. Any other level below 0.33, including a negative one,
    // gives VolumeMute. Values from 0.33 up to 0.66 give VolumeDown, and everything above gives
    // VolumeUp.
    if (muted || volume == 0.0)
        return VolumeOff;
    if (volume < 0.33)
        return VolumeMute;
    if (volume < 0.66)
        return VolumeDown;
    return VolumeUp;
}

QList<Track> PlayerControlRules::deduplicateVideoTracks(const QList<Track>& tracks) {
    QList<Track> out;
    QSet<int> seen;
    for (const Track& t : tracks) {
        // Tracks without a height are skipped, so dereferencing height in the sort below is always
        // valid. For heights 720, 1080, 720 and one missing, the result is 1080, 720.
        if (!t.height || seen.contains(*t.height))
            continue;
        seen.insert(*t.height);
        out.append(t);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Track& a, const Track& b) { return *a.height > *b.height; });
    return out;
}

QList<Track> PlayerControlRules::deduplicateAudioTracks(const QList<Track>& tracks) {
    return firstPerLanguage(tracks);
}

QList<Track> PlayerControlRules::deduplicateTextTracks(const QList<Track>& tracks) {
    return firstPerLanguage(tracks);
}

QVariantList PlayerControlRules::videoRows(const AvailableTracks& available, const CurrentTracks& current) {
    const QList<Track> tracks = deduplicateVideoTracks(available.video);
    // An Auto row is added only when at least one track has a height.
    if (tracks.isEmpty())
        return {};
    QVariantList out;
    const bool autoOn = current.videoId == CurrentTracks::kAutoQuality;
    QString autoTitle = tr("Auto");
    // The real height shows only while Auto is selected, for example "Auto (720p)".
    if (autoOn && current.actualVideoHeight)
        autoTitle +=
            QStringLiteral(" (") + QString::number(*current.actualVideoHeight) + QStringLiteral("p)");
    out.append(row(autoTitle, tr("Automatically adjust quality based on network"),
                   CurrentTracks::kAutoQuality, autoOn));
    for (const Track& t : tracks) {
        QString description = named(t.videoCodec).value_or(tr("Unknown"));
        if (t.videoBandwidth)
            description += QStringLiteral(" - ") + QString::number(double(*t.videoBandwidth) / 1e6, 'f', 1) +
                           QStringLiteral("Mbps");
        out.append(row(QString::number(*t.height) + u'p', description, t.id, current.videoId == t.id));
    }
    return out;
}

QVariantList PlayerControlRules::audioRows(const AvailableTracks& available, const CurrentTracks& current) {
    const QList<Track> tracks = deduplicateAudioTracks(available.audio);
    QVariantList out;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const Track& t = tracks[i];
        QString description = named(t.audioCodec).value_or(tr("Unknown"));
        if (t.audioBandwidth)
            description += QStringLiteral(" - ") + QString::number(double(*t.audioBandwidth) / 1e3, 'f', 0) +
                           QStringLiteral("kbps");
        // An unnamed track is numbered by its position after the duplicates are removed, so the
        // second remaining track is "Audio 2".
        out.append(row(named(t.language).value_or(tr("Audio ") + QString::number(i + 1)), description, t.id,
                       current.audioId == t.id));
    }
    return out;
}

QVariantList PlayerControlRules::textRows(const AvailableTracks& available, const CurrentTracks& current) {
    const QList<Track> tracks = deduplicateTextTracks(available.text);
    if (tracks.isEmpty())
        return {};
    QVariantList out;
    // The off row comes first and is checked when textId equals kSubtitlesOff.
    out.append(row(tr("Disable Subtitle"), tr("No subtitle"), CurrentTracks::kSubtitlesOff,
                   current.textId == CurrentTracks::kSubtitlesOff));
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const Track& t = tracks[i];
        // The description falls back from the label, to the kind, to "Unknown", skipping blank
        // values at each step.
        const QString description = named(t.label).value_or(named(t.kind).value_or(tr("Unknown")));
        out.append(row(named(t.language).value_or(tr("Subtitle ") + QString::number(i + 1)), description,
                       t.id, current.textId == t.id));
    }
    return out;
}
