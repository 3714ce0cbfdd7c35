#pragma once

#include <QtGlobal>
#include <optional>

namespace parcelo {

// Keeps a card's time estimate from jumping: between two progress updates the shown time
// counts down by the time that passed, and each new estimate moves it only part of the way
// (kRemainingTimeWeight). A steady transfer therefore shows its estimate as it is, while a
// chunk that lands early or late only nudges it. No estimate resets it.
inline constexpr double kRemainingTimeWeight = 0.3;

class RemainingTimeSmoother
{
public:
    // The seconds to show for a new estimate at nowMs (ms, any monotonic base).
    std::optional<qint64> update(std::optional<qint64> estimate, qint64 nowMs);
    void reset() { m_shown.reset(); }

private:
    std::optional<double> m_shown;
    qint64 m_shownAt = 0;
};

} // namespace parcelo
