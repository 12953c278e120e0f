#pragma once

#include <QQuickImageProvider>

// Serves the bundled line icons in any colour and size:
// "image://icon/<name>?color=<#rrggbb or #aarrggbb>".
class IconImageProvider : public QQuickImageProvider {
public:
    IconImageProvider();

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

namespace QuorvelControls {
// Everything an engine needs before it loads any screen that uses the controls.
void registerEngine(class QQmlEngine& engine);
} // namespace QuorvelControls
