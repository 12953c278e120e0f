/*
 * Picks display labels for tracks from what the stream names, falling back from the title to the
 * next detail that is present.
 */
#include "track_labels.h"

QString TrackLabels::audio(const std::optional<QString>& title, const std::optional<QString>& language,
                           int number) {
    // Example: no title, no language and number 0 give "Audio 0"; the fallback text is built even
    // when a title exists.
    return title.value_or(language.value_or(QStringLiteral("Audio ") + QString::number(number)));
}

std::optional<QString> TrackLabels::video(const std::optional<QString>& title, std::optional<int> height) {
    if (title)
        return title;
    if (height)
        return QString::number(*height) + u'p';
    return std::nullopt;
}

QString TrackLabels::subtitle(const std::optional<QString>& title, const std::optional<QString>& language,
                              int number) {
    return title.value_or(language.value_or(QStringLiteral("Subtitle ") + QString::number(number)));
}
