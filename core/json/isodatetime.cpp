/*
 * Converts between QDateTime and ISO-8601 text. Writing goes through UTC and pads each part to a
 * fixed width; reading matches one pattern, lets QDate and QTime refuse impossible values such as
 * month 13, and applies the zone last. Both directions translate the year, because QDate skips
 * year 0. Input that cannot be read gives nullopt.
 */
#include "core/json/isodatetime.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace parcelo {
namespace {

constexpr int kFourDigitYearLimit = 9999;
constexpr int kMaxIsoDigitsOfYear = 6;

// QDate has no year 0 (year -1 is 1 BC); ISO-8601 counts 1 BC as year 0.
int isoYearOf(const QDate &date)
{
    return date.year() < 0 ? date.year() + 1 : date.year();
}

int qtYearOf(int isoYear)
{
    return isoYear <= 0 ? isoYear - 1 : isoYear;
}

// The size picks the form: 5 gives "0005", -5 gives "-0005" and 12345 gives "+012345". The sign is
// added apart from the digits, since a padded field would count it towards the width.
QString yearText(int isoYear)
{
    if (isoYear >= 0 && isoYear <= kFourDigitYearLimit)
        return QStringLiteral("%1").arg(isoYear, 4, 10, QLatin1Char('0'));
    if (isoYear < 0 && isoYear >= -kFourDigitYearLimit)
        return u'-' + QStringLiteral("%1").arg(-isoYear, 4, 10, QLatin1Char('0'));
    const QChar sign = isoYear < 0 ? u'-' : u'+';
    return sign
        + QStringLiteral("%1").arg(
            qAbs(qint64(isoYear)), kMaxIsoDigitsOfYear, 10, QLatin1Char('0'));
}

QString two(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString toIsoUtcString(const QDateTime &value)
{
    const QDateTime utc = value.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    return yearText(isoYearOf(d)) + u'-' + two(d.month()) + u'-' + two(d.day()) + u'T'
        + two(t.hour()) + u':' + two(t.minute()) + u':' + two(t.second()) + u'.'
        + QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0')) + u'Z';
}

std::optional<QDateTime> parseIsoDateTime(QStringView text)
{
    // Groups 1 to 3 hold the date, 4 to 7 the time with its fraction, 8 the whole zone and 9 to 11
    // the sign, hours and minutes of an offset. A zone can only follow a time, so a bare date is
    // local.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
        R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;

    const QString yearDigits = m.captured(1);
    // Six-digit years need a sign, four-digit ones must not have more digits.
    const bool signedYear = yearDigits.startsWith(u'+') || yearDigits.startsWith(u'-');
    const qsizetype digits = yearDigits.size() - (signedYear ? 1 : 0);
    // "+012025-03-04" passes with six digits; "12025-03-04" matches the pattern with five and
    // stops here.
    if (digits != 4 && !(signedYear && digits == kMaxIsoDigitsOfYear))
        return std::nullopt;
    const int isoYear = yearDigits.toInt();
    const QDate date(qtYearOf(isoYear), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;

    int msec = 0;
    if (m.hasCaptured(7)) {
        // Padding before the cut reads "5" as 500 ms and "123456" as 123.
        const QString fraction = QString(m.captured(7) + QStringLiteral("00")).left(3);
        msec = fraction.toInt();
    }
    // A missing part counts as zero, so "T05" means 05:00:00.000. QTime refuses hour 24 and second
    // 60.
    const QTime time(m.hasCaptured(4) ? m.captured(4).toInt() : 0,
        m.hasCaptured(5) ? m.captured(5).toInt() : 0, m.hasCaptured(6) ? m.captured(6).toInt() : 0,
        msec);
    if (!time.isValid())
        return std::nullopt;

    if (!m.hasCaptured(8))
        return QDateTime(date, time, Qt::LocalTime);

    // A plain Z sets group 8 but not group 9, which leaves the offset at zero.
    int offsetSeconds = 0;
    if (m.hasCaptured(9)) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.hasCaptured(11) ? m.captured(11).toInt() : 0;
        if (minutes >= 60)
            return std::nullopt;
        // Local time east of UTC is ahead, so the offset is subtracted below: "+01:30" gives 5400
        // seconds, and 05:06 becomes 03:36 UTC.
        offsetSeconds = (hours * 60 + minutes) * 60 * (m.captured(9) == u"-" ? -1 : 1);
    }
    const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    if (!utc.isValid())
        return std::nullopt;
    return utc;
}

std::optional<QDateTime> dateTimeFromEpochMillis(qint64 millis)
{
    if (millis > kMaxEpochMillis || millis < -kMaxEpochMillis)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
}

} // namespace parcelo
