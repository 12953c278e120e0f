#pragma once

struct EPGMatchingStats {
    int totalChannels = 0;   // playlist channels examined
    int matchedChannels = 0; // of them, those a guide channel was found for

    friend bool operator==(const EPGMatchingStats&, const EPGMatchingStats&) = default;
};
