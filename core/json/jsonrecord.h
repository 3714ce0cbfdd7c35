#pragma once

#include "core/json/json.h"
#include "core/json/jsonconvert.h"
#include "core/json/jsondecodeerror.h"
#include "core/json/jsonparse.h"
#include "core/json/jsonpath.h"

#include <QByteArray>
#include <optional>

namespace parcelo {

// A record type with a JSON form: it names itself (for errors and text forms) and maps its
// own fields. Every record decodes and encodes through these members, so no record depends
// on anything having been set up first.
template <typename R>
concept JsonRecord = requires(const R &r, const Json &j, const JsonPath &p)
{
    {
        R::kRecordName
        } -> std::convertible_to<const char *>;
    {
        R::readJson(j, p)
        } -> std::same_as<R>;
    {
        r.writeJson()
        } -> std::same_as<Json>;
};

// The key that, inside a nested object, names the record type it was written as.
inline constexpr const char *kJsonTypeKey = "__type";

// Nested record: must be an object; a "__type" naming another record is refused.
template <JsonRecord R> R decodeNestedRecord(const Json &value, const JsonPath &path)
{
    const QString name = QLatin1String(R::kRecordName);
    if (!value.is_object())
        path.fail(QStringLiteral("expected a %1 object").arg(name));
    const auto type = value.find(kJsonTypeKey);
    if (type != value.end() && !type->is_null()
        && !(type->is_string() && fromUtf8String(type->get_ref<const std::string &>()) == name))
        path.fail(QStringLiteral("the object is not a %1").arg(name));
    return R::readJson(value, path);
}

template <JsonRecord R> Json encodeRecord(const R &record)
{
    return record.writeJson();
}

template <JsonRecord R> struct JsonCodec<R>
{
    static R decode(const Json &v, const JsonPath &p) { return decodeNestedRecord<R>(v, p); }
    static Json encode(const R &r) { return encodeRecord(r); }
};

// Reads the fields of one JSON object with the decoding rules: a missing key and null
// are the same; unknown keys are never looked at.
class JsonObjectReader
{
public:
    JsonObjectReader(const Json &object, const JsonPath &path)
        : m_object(object)
        , m_path(path)
    {
    }

    template <typename T> T required(const char *key) const
    {
        const Json *value = lookup(key);
        if (!value)
            m_path.child(QLatin1String(key)).fail(QStringLiteral("the field is missing"));
        return JsonCodec<T>::decode(*value, m_path.child(QLatin1String(key)));
    }

    // A nullable field, or an optional one whose default is null.
    template <typename T> std::optional<T> nullable(const char *key) const
    {
        const Json *value = lookup(key);
        if (!value)
            return std::nullopt;
        return JsonCodec<T>::decode(*value, m_path.child(QLatin1String(key)));
    }

    template <typename T> T withDefault(const char *key, T fallback) const
    {
        return nullable<T>(key).value_or(std::move(fallback));
    }

    const Json &object() const { return m_object; }
    const JsonPath &path() const { return m_path; }

private:
    const Json *lookup(const char *key) const
    {
        const auto it = m_object.find(key);
        if (it == m_object.end() || it->is_null())
            return nullptr;
        return &*it;
    }

    const Json &m_object;
    const JsonPath &m_path;
};

// Builds one JSON object in field order. Generated encodings write every key, null
// values as null.
class JsonObjectWriter
{
public:
    template <typename T> JsonObjectWriter &put(const char *key, const T &value)
    {
        m_object[key] = JsonCodec<T>::encode(value);
        return *this;
    }
    template <typename T> JsonObjectWriter &put(const char *key, const std::optional<T> &value)
    {
        m_object[key] = encodeOptional(value);
        return *this;
    }
    // Only for hand-written encodings that leave empty keys out.
    template <typename T> JsonObjectWriter &putIfSet(const char *key, const std::optional<T> &value)
    {
        if (value)
            m_object[key] = JsonCodec<T>::encode(*value);
        return *this;
    }
    Json done() { return std::move(m_object); }

private:
    Json m_object = Json::object();
};

// Top-level decode: the value must be an object; "__type" there is an unknown key.
template <JsonRecord R> R decodeRecord(const Json &value)
{
    const JsonPath path {QLatin1String(R::kRecordName)};
    if (!value.is_object())
        path.fail(QStringLiteral("expected a JSON object"));
    return R::readJson(value, path);
}

// Parses outside bytes (bounded nesting, strict UTF-8) and decodes them as R.
template <JsonRecord R> R parseRecord(const QByteArray &bytes)
{
    return decodeRecord<R>(parseJson(bytes, QLatin1String(R::kRecordName)));
}

template <JsonRecord R> QByteArray encodeRecordBytes(const R &record)
{
    return encodeJson(encodeRecord(record));
}

} // namespace parcelo
