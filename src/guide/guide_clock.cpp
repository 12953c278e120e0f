/*
 * Reads the test clock when one is set, otherwise the system's local time.
 */
#include "guide_clock.h"

namespace {
std::function<QDateTime()> g_clock;
}

QDateTime GuideClock::now() {
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

void GuideClock::setForTesting(std::function<QDateTime()> clock) {
    g_clock = std::move(clock);
}
