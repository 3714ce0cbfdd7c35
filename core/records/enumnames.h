#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <optional>

namespace parcelo {

// One name table per enumeration. Specialise with
//   static constexpr const char *typeName = "DeviceType";
//   static constexpr std::array<const char *, N> names{...};   // in index order
// and, for enumerations that travel in JSON, the value that an unknown name decodes to:
//   static constexpr DeviceType fallback = DeviceType::unknown;
// The enumerators must be numbered 0..N-1 in table order.
template <typename E> struct EnumNames;

template <typename E>
concept NamedEnum = requires
{
    {
        EnumNames<E>::typeName
        } -> std::convertible_to<const char *>;
    EnumNames<E>::names.size();
};

template <typename E>
concept JsonEnum = NamedEnum<E> && requires
{
    {
        EnumNames<E>::fallback
        } -> std::convertible_to<E>;
};

template <NamedEnum E> constexpr std::size_t enumCount()
{
    return EnumNames<E>::names.size();
}

template <NamedEnum E> constexpr auto enumValues()
{
    std::array<E, enumCount<E>()> values {};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<E>(i);
    return values;
}

// The value name ("mac"); empty for a value outside the table.
template <NamedEnum E> QString enumName(E value)
{
    const auto index = static_cast<std::size_t>(value);
    if (index >= enumCount<E>())
        return {};
    return QString::fromLatin1(EnumNames<E>::names[index]);
}

// Exact, case-sensitive match in index order.
template <NamedEnum E> std::optional<E> enumFromName(QStringView name)
{
    for (std::size_t i = 0; i < enumCount<E>(); ++i) {
        if (name == QLatin1String(EnumNames<E>::names[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// Text form: the enumeration's name, "." and the value name ("DeviceType.mac").
template <NamedEnum E> QString toString(E value)
{
    return QString::fromLatin1(EnumNames<E>::typeName) + u'.' + enumName(value);
}

} // namespace parcelo
