/*
 * Blends each new time estimate with a countdown of the last shown value.
 */
#include "ui/shell/transfer/remainingtimesmoother.h"

#include <algorithm>
#include <cmath>

namespace parcelo {

std::optional<qint64> RemainingTimeSmoother::update(std::optional<qint64> estimate, qint64 nowMs)
{
    if (!estimate) {
        m_shown.reset();
        return std::nullopt;
    }
    if (!m_shown) {
        m_shown = double(*estimate);
    } else {
        // A clock that steps back counts as no time passed.
        const double passed = std::max<qint64>(0, nowMs - m_shownAt) / 1000.0;
        const double predicted = std::max(0.0, *m_shown - passed);
        // With 100 shown, 2 s passed and a new estimate of 88, predicted is 98 and the result 95.
        m_shown = predicted + kRemainingTimeWeight * (double(*estimate) - predicted);
    }
    m_shownAt = nowMs;
    // Only the returned value is rounded; m_shown keeps its fraction for the next blend.
    return std::max<qint64>(1, std::llround(*m_shown));
}

} // namespace parcelo
