#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

// Hash and equality for QString-keyed standard containers that are searched
// with a QStringView, so a lookup needs no allocation.
struct TextViewHash {
    using is_transparent = void;
    size_t operator()(QStringView text) const noexcept { return qHash(text); }
};

struct TextViewEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};
