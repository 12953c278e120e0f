#pragma once

#include <QMetaType>
#include <QVariant>
#include <optional>

// The selected track of each kind, compared with Track::id of that kind.
struct CurrentTracks {
    Q_GADGET
    Q_PROPERTY(QVariant audioId READ audioIdValue)
    Q_PROPERTY(QVariant videoId READ videoIdValue)
    Q_PROPERTY(QVariant textId READ textIdValue)
    Q_PROPERTY(QVariant actualVideoHeight READ actualVideoHeightValue)

public:
    static constexpr int kAutoQuality = -2;  // videoId: adaptive bit rate on
    static constexpr int kSubtitlesOff = -1; // textId

    std::optional<int> audioId;
    std::optional<int> videoId;
    std::optional<int> textId;
    std::optional<int> actualVideoHeight; // only the web-view engine knows it

    friend bool operator==(const CurrentTracks&, const CurrentTracks&) = default;

private:
    static QVariant value(const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(); }
    QVariant audioIdValue() const { return value(audioId); }
    QVariant videoIdValue() const { return value(videoId); }
    QVariant textIdValue() const { return value(textId); }
    QVariant actualVideoHeightValue() const { return value(actualVideoHeight); }
};
