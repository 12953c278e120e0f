#pragma once

#include <stdexcept>

namespace epg_native {

// A failure the caller caused or can act on (bad file, bad arguments); answered
// as an ordinary "operation failed" reply. Everything else is unexpected.
class GuideError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace epg_native
