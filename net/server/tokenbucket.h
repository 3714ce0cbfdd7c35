#pragma once

#include <chrono>

namespace parcelo {

// The tokens one caller address has left on one route, and when they were last topped up.
struct TokenBucket
{
    int tokens = 0;
    std::chrono::steady_clock::time_point lastRefill;

    bool operator==(const TokenBucket &) const = default;
};

} // namespace parcelo
