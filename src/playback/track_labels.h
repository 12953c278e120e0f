#pragma once

#include <QString>
#include <optional>

// The label a track gets when the stream names it only partly. `number` is
// the track's position among the tracks of its kind, counted from 0.
class TrackLabels {
public:
    TrackLabels() = delete;

    // Title, else language, else "Audio <number>".
    static QString audio(const std::optional<QString>& title, const std::optional<QString>& language,
                         int number);
    // Title, else "<height>p", else none.
    static std::optional<QString> video(const std::optional<QString>& title, std::optional<int> height);
    // Title, else language, else "Subtitle <number>".
    static QString subtitle(const std::optional<QString>& title, const std::optional<QString>& language,
                            int number);
};
