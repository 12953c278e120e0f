#pragma once

#include "shell/ordered_map.h"

#include <QString>
#include <optional>

// What PlayerFactory hands an engine for one route.
struct PlayerRequest {
    QString url;
    std::optional<HeaderMap> headers;  // never an empty map
    std::optional<QString> licenseKey; // ClearKey text, web-view engine only
};
