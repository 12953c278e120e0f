/*
 * Builds the video view alone in a QML window for the subtitle tests. openVideoViewWindow makes a
 * fresh engine, registers the controls on it, creates the inline host document and hands the
 * window to the driver once it is exposed. Failures come back as text, so each caller decides how
 * to fail.
 */
#pragma once

#include "icon_image_provider.h"
#include "support/quick_window_driver.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// These imports link the static QML plugins that the host document's Quorvel.Player import needs.
Q_IMPORT_QML_PLUGIN(Quorvel_ProvidersPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_SubtitlesPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_PlayerPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_PlaybackPlugin)

// The video view alone in a window (object name "view"), as the player page
// holds it. Returns what went wrong, or nothing.
inline QString openVideoViewWindow(std::unique_ptr<QQmlEngine>& engine, std::unique_ptr<QQuickWindow>& window,
                                   QuickWindowDriver& driver, QSize size = {1280, 720}) {
    static const char* const host = R"(
import QtQuick
import QtQuick.Controls
import Quorvel.Player
ApplicationWindow {
    width: 1280
    height: 720
    visible: true
    color: "black"
    VideoPlayerWithControls {
        objectName: "view"
        anchors.fill: parent
    }
}
)";
    engine = std::make_unique<QQmlEngine>();
    QuorvelControls::registerEngine(*engine);
    QQmlComponent component(engine.get());
    component.setData(host, QUrl(QStringLiteral("qrc:/video_view_window.qml")));
    // qobject_cast gives null when creation failed or the root is not a window; then the
    // component's error text is returned.
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    if (!window)
        return component.errorString();
    // The requested size replaces the 1280 x 720 written in the document.
    window->resize(size);
    driver.setWindow(window.get());
    if (!QTest::qWaitForWindowExposed(window.get()))
        return QStringLiteral("the window was never shown");
    return {};
}
