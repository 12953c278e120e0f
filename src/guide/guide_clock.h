#pragma once

#include <QDateTime>
#include <functional>

// The local clock every guide "now" is read from; tests pin it.
class GuideClock {
public:
    GuideClock() = delete;

    static QDateTime now();

    // An empty function restores the system clock.
    static void setForTesting(std::function<QDateTime()> clock);
};
