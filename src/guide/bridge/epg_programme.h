#pragma once

#include <QHashFunctions>
#include <QString>
#include <optional>

namespace bridge {

// A programme as the guide library returns it: times in whole seconds since
// the epoch (UTC).
struct EpgProgramme {
    QString channelId;
    QString title;
    qint64 startSeconds = 0;
    qint64 stopSeconds = 0;
    std::optional<QString> description;
    std::optional<QString> extra1; // read and discarded by the application
    std::optional<QString> extra2;

    friend bool operator==(const EpgProgramme&, const EpgProgramme&) = default;
};

inline size_t hashOptional(const std::optional<QString>& text, size_t seed) {
    return text ? qHashMulti(seed, 1, *text) : qHashMulti(seed, 0);
}

inline size_t qHash(const EpgProgramme& p, size_t seed = 0) {
    size_t h = qHashMulti(seed, p.channelId, p.title, p.startSeconds, p.stopSeconds);
    h = hashOptional(p.description, h);
    h = hashOptional(p.extra1, h);
    return hashOptional(p.extra2, h);
}

} // namespace bridge
