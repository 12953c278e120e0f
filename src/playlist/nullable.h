#pragma once

#include <optional>

// Lets copyWith tell "leave unchanged" (the argument omitted) from "set to
// absent" (a Nullable holding nothing).
template <typename T>
struct Nullable {
    std::optional<T> value;
};
