#pragma once

#include "core/json/json.h"
#include "core/json/jsonpath.h"
#include "core/records/enumnames.h"
#include "core/records/orderedmap.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace parcelo {

// Lenient conversion of one present (non-null) JSON value to a field's type, and the
// encoding back. Specialised per value type; records map their own fields (jsonrecord.h).
template <typename T> struct JsonCodec;

// Scalars: any scalar becomes text (5 -> "5", true -> "true"); an integer is a number
// (a real one cut towards zero) or text that reads as one; a boolean is true for a
// non-zero number or the exact text "true"; a date-time is ISO-8601 text or
// milliseconds since the epoch.
QString decodeText(const Json &value, const JsonPath &path);
qint64 decodeInteger(const Json &value, const JsonPath &path);
bool decodeBoolean(const Json &value);
QDateTime decodeDateTime(const Json &value, const JsonPath &path);
Json encodeDateTime(const QDateTime &value);

template <> struct JsonCodec<QString>
{
    static QString decode(const Json &v, const JsonPath &p) { return decodeText(v, p); }
    static Json encode(const QString &v) { return toUtf8String(v); }
};

template <> struct JsonCodec<qint64>
{
    static qint64 decode(const Json &v, const JsonPath &p) { return decodeInteger(v, p); }
    static Json encode(qint64 v) { return v; }
};

// Ports and small counts: a value outside int is refused rather than wrapped.
template <> struct JsonCodec<int>
{
    static int decode(const Json &v, const JsonPath &p);
    static Json encode(int v) { return v; }
};

template <> struct JsonCodec<bool>
{
    static bool decode(const Json &v, const JsonPath &) { return decodeBoolean(v); }
    static Json encode(bool v) { return v; }
};

template <> struct JsonCodec<QDateTime>
{
    static QDateTime decode(const Json &v, const JsonPath &p) { return decodeDateTime(v, p); }
    static Json encode(const QDateTime &v) { return encodeDateTime(v); }
};

// Enumerations by value name; anything else (another name, a number) is the fallback.
template <JsonEnum E> struct JsonCodec<E>
{
    static E decode(const Json &v, const JsonPath &)
    {
        if (!v.is_string())
            return EnumNames<E>::fallback;
        return enumFromName<E>(fromUtf8String(v.get_ref<const std::string &>()))
            .value_or(EnumNames<E>::fallback);
    }
    static Json encode(E v) { return toUtf8String(enumName(v)); }
};

// A present element that is null inside a list or map stands for an absent value.
template <typename T> T decodeElement(const Json &v, const JsonPath &p)
{
    if (v.is_null())
        p.fail(QStringLiteral("the value is null"));
    return JsonCodec<T>::decode(v, p);
}

template <typename T> struct JsonCodec<QList<T>>
{
    static QList<T> decode(const Json &v, const JsonPath &p)
    {
        if (!v.is_array())
            p.fail(QStringLiteral("expected a list"));
        QList<T> out;
        out.reserve(qsizetype(v.size()));
        qsizetype i = 0;
        for (const Json &element : v)
            out.append(decodeElement<T>(element, p.child(i++)));
        return out;
    }
    static Json encode(const QList<T> &list)
    {
        Json out = Json::array();
        for (const T &element : list)
            out.push_back(JsonCodec<T>::encode(element));
        return out;
    }
};

template <typename T> struct JsonCodec<QSet<T>>
{
    static QSet<T> decode(const Json &v, const JsonPath &p)
    {
        const QList<T> list = JsonCodec<QList<T>>::decode(v, p);
        return QSet<T>(list.begin(), list.end());
    }
    static Json encode(const QSet<T> &set)
    {
        Json out = Json::array();
        for (const T &element : set)
            out.push_back(JsonCodec<T>::encode(element));
        return out;
    }
};

template <typename V> struct JsonCodec<OrderedMap<QString, V>>
{
    static OrderedMap<QString, V> decode(const Json &v, const JsonPath &p)
    {
        if (!v.is_object())
            p.fail(QStringLiteral("expected an object"));
        OrderedMap<QString, V> out;
        for (const auto &[key, element] : v.items()) {
            const QString k = fromUtf8String(key);
            out.insert(k, decodeElement<V>(element, p.child(k)));
        }
        return out;
    }
    static Json encode(const OrderedMap<QString, V> &map)
    {
        // Keys are already unique: append instead of the object's linear look-up per key.
        Json out = Json::object();
        auto &entries = out.get_ref<Json::object_t &>();
        entries.reserve(size_t(map.size()));
        for (const auto &[key, value] : map)
            entries.emplace_back(toUtf8String(key), JsonCodec<V>::encode(value));
        return out;
    }
};

template <typename T> Json encodeOptional(const std::optional<T> &value)
{
    return value ? JsonCodec<T>::encode(*value) : Json(nullptr);
}

} // namespace parcelo
