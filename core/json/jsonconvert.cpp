/*
 * Decodes JSON scalars leniently into text, integers, booleans and date-times, and encodes
 * date-times. Integers and numeric date-times share numberOf, which brings signed, unsigned and
 * real JSON numbers into the qint64 range. The local helpers return nullopt for a value they
 * cannot use, and the decoders that take a path report it there; decodeBoolean takes none and
 * reads unsuitable values as false.
 */
#include "core/json/jsonconvert.h"

#include "core/json/isodatetime.h"

#include <cmath>
#include <limits>

namespace parcelo {
namespace {

// 2^63: the first double past the qint64 range (exactly representable).
constexpr double kInt64Bound = 9223372036854775808.0;

std::optional<qint64> truncatedReal(double value)
{
    // NaN compares false with both bounds, so the range test alone would let it through to the
    // cast.
    if (!std::isfinite(value))
        return std::nullopt;
    const double cut = std::trunc(value);
    // The bounds differ because -2^63 is itself a qint64 and 2^63 is not. Casting a double outside
    // the range would be undefined behaviour.
    if (cut >= kInt64Bound || cut < -kInt64Bound)
        return std::nullopt;
    return qint64(cut);
}

std::optional<qint64> numberOf(const Json &value)
{
    // is_number_integer() is true for unsigned values too. Without the second test 2^63 would come
    // back negative instead of reaching the check below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (value.is_number_float())
        return truncatedReal(value.get<double>());
    return std::nullopt;
}

std::optional<qint64> numberFromText(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Whole numbers go first because a double has only 53 bits of precision: "9007199254740993"
    // would lose its last digit. Text such as "1e3" or "2.7" falls through and gives 1000 or 2.
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return truncatedReal(real);
}

} // namespace

QString decodeText(const Json &value, const JsonPath &path)
{
    switch (value.type()) {
    case Json::value_t::string:
        return fromUtf8String(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: {
        // dump() writes a non-finite number as null, which would otherwise become the text "null".
        if (value.is_number_float() && !std::isfinite(value.get<double>()))
            path.fail(QStringLiteral("the number is not finite"));
        return fromUtf8String(value.dump());
    }
    default:
        path.fail(QStringLiteral("expected text"));
    }
}

qint64 decodeInteger(const Json &value, const JsonPath &path)
{
    std::optional<qint64> result;
    if (value.is_number())
        result = numberOf(value);
    else if (value.is_string())
        result = numberFromText(fromUtf8String(value.get_ref<const std::string &>()));
    else
        path.fail(QStringLiteral("expected an integer"));
    if (!result)
        path.fail(QStringLiteral("not an integer within range"));
    return *result;
}

int JsonCodec<int>::decode(const Json &v, const JsonPath &p)
{
    const qint64 wide = decodeInteger(v, p);
    // Tested while still 64 bits wide, since narrowing first would turn 4294967297 into 1.
    if (wide > std::numeric_limits<int>::max() || wide < std::numeric_limits<int>::min())
        p.fail(QStringLiteral("the integer is out of range"));
    return int(wide);
}

bool decodeBoolean(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // Compared as a real number, so 0.5 is true rather than being cut to 0.
    if (value.is_number())
        return value.get<double>() != 0.0;
    // Any other value counts only when its text form is exactly "true".
    return value.is_string() && value.get_ref<const std::string &>() == "true";
}

QDateTime decodeDateTime(const Json &value, const JsonPath &path)
{
    if (value.is_string()) {
        const auto parsed = parseIsoDateTime(fromUtf8String(value.get_ref<const std::string &>()));
        if (!parsed)
            path.fail(QStringLiteral("not an ISO-8601 date-time"));
        return *parsed;
    }
    if (value.is_number()) {
        const auto millis = numberOf(value);
        // A number beyond qint64 skips the epoch conversion and ends in the same failure as one
        // beyond kMaxEpochMillis.
        const auto parsed = millis ? dateTimeFromEpochMillis(*millis) : std::nullopt;
        if (!parsed)
            path.fail(QStringLiteral("the time is out of range"));
        return *parsed;
    }
    path.fail(QStringLiteral("expected a date-time"));
}

Json encodeDateTime(const QDateTime &value)
{
    return toUtf8String(toIsoUtcString(value));
}

} // namespace parcelo
