#pragma once

#include <QtNumeric>
#include <cmath>
#include <limits>

namespace parcelo {

// Byte counts that peers declare may be as large as 64 bits hold: sums of them stop at the
// limit instead of wrapping round to a negative count.
inline qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!qAddOverflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// The whole number nearest to a value, held within 64 bits (nothing for NaN).
inline qint64 saturatingRound(double value)
{
    // 2^63 is exact as a double; every double below it converts without overflow.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(value == value))
        return 0;
    if (value >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (value <= -kLimit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::llround(value));
}

} // namespace parcelo
