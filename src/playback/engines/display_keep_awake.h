#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Keeps the display from blanking while any instance is active, as a video
// player must while a picture plays. On Linux this asks the desktop's screen
// saver service over the session bus; on Windows it sets the thread's
// execution state. Without either it does nothing. UI thread only.
class DisplayKeepAwake : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    using QObject::QObject;
    ~DisplayKeepAwake() override;

    bool active() const { return m_active; }
    void setActive(bool active);

    static constexpr QLatin1StringView kApplication{"Quorvel Player"};
    static constexpr QLatin1StringView kReason{"Playing video"};

Q_SIGNALS:
    void activeChanged();

private:
    bool m_active = false;
};
