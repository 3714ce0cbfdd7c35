#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace parcelo {

// Largest distance from the epoch, in milliseconds, that a stored date-time may have
// (100,000,000 days each way).
inline constexpr qint64 kMaxEpochMillis = 8'640'000'000'000'000LL;

// UTC ISO-8601 text with milliseconds: 2025-03-04T05:06:07.123Z. Years outside
// -9999..9999 take a sign and six digits. QDateTime keeps milliseconds, so no
// microsecond digits are ever written.
QString toIsoUtcString(const QDateTime &value);

// Reads ISO-8601 date-time text ("2025-03-04T05:06:07.123456Z", "2025-03-04 05:06",
// "20250304T050607+0100", "2025-03-04"). With a zone or offset the result is that
// instant in UTC; without one it is local time. Digits past milliseconds are dropped.
std::optional<QDateTime> parseIsoDateTime(QStringView text);

// Milliseconds since the epoch as local time, or nothing outside +-kMaxEpochMillis.
std::optional<QDateTime> dateTimeFromEpochMillis(qint64 millis);

} // namespace parcelo
