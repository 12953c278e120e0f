#pragma once

#include <QHashFunctions>
#include <QString>

namespace bridge {

// A guide channel as the guide library returns it.
struct EpgChannel {
    QString id;
    QString displayName;

    friend bool operator==(const EpgChannel&, const EpgChannel&) = default;
};

inline size_t qHash(const EpgChannel& c, size_t seed = 0) {
    return qHashMulti(seed, c.id, c.displayName);
}

} // namespace bridge
