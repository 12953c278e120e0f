#pragma once

#include "playback/player_controller.h"
#include "subtitles/subtitle_cue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

// A controller without an engine: its "video" is a dark surface with a bar
// that moves every frame, and it publishes the cues it is given, as
// QVariant::fromValue(SubtitleCue) elements the way the web engine does.
class CuePublisherController : public PlayerController {
public:
    CuePublisherController() {
        QFile file(m_dir.filePath(QStringLiteral("FakeVideo.qml")));
        if (file.open(QIODevice::WriteOnly))
            file.write(R"(import QtQuick
Rectangle {
    required property var controller
    color: "#103050"
    Rectangle {
        width: 40; height: 40; y: 10; color: "#204060"
        NumberAnimation on x { from: 0; to: 200; duration: 1000; loops: Animation.Infinite }
    }
}
)");
        setIsInitialized(true);
        reportFirstFrame();
    }

    void publish(const QStringList& texts) {
        QList<SubtitleCue> cues;
        for (const QString& text : texts)
            cues.append(SubtitleCue(text));
        publish(cues);
    }
    void publish(const QList<SubtitleCue>& cues) {
        QVariantList list;
        for (const SubtitleCue& cue : cues)
            list.append(QVariant::fromValue(cue));
        setSubtitleCues(list);
    }

    QCoro::Task<> initialize() override { co_return; }
    QCoro::Task<> dispose() override {
        markDisposed();
        co_return;
    }
    QUrl buildPlayer() const override {
        return QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("FakeVideo.qml")));
    }
    void setVolume(double) override {}
    void toggleMute() override {}
    void seekTo(double) override {}
    void skipForward() override {}
    void skipBackward() override {}
    void jumpToLive() override {}
    void selectTrack(const QString&, int) override {}

private:
    QTemporaryDir m_dir;
};
