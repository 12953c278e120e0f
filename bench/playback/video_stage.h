#pragma once

#include "playback/player_controller.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

// An open window with its QML engine, where a controller's own video
// component is shown over the whole window, as the player page shows it.
struct VideoStage {
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;

    explicit VideoStage(QSize size) {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        window = std::make_unique<QQuickWindow>();
        window->setColor(Qt::black);
        window->resize(size);
        window->show();
    }

    // The controller's video component in the window; it goes with the returned object.
    std::unique_ptr<QObject> show(PlayerController* controller) const {
        QQmlComponent component(engine.get(), controller->buildPlayer());
        std::unique_ptr<QObject> surface(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)}}));
        if (auto* item = qobject_cast<QQuickItem*>(surface.get())) {
            item->setParentItem(window->contentItem());
            item->setSize(window->size());
        }
        return surface;
    }
};
