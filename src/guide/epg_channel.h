#pragma once

#include <QString>

// One channel entry of a guide file.
struct EPGChannel {
    QString id;
    QString displayName;

    friend bool operator==(const EPGChannel&, const EPGChannel&) = default;
};
