#pragma once

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>

namespace parcelo {

// Runs work and waits for it at most limit. True when it completed in time without a
// failure; false on a failure or when the limit passed (the work then goes on by itself
// and its late failure is dropped).
QCoro::Task<bool> completesWithin(
    std::function<QCoro::Task<>()> work, std::chrono::milliseconds limit);

} // namespace parcelo
