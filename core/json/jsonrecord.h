#pragma once

#include "core/json/codecregistry.h"
#include "core/json/jsonconvert.h"
#include "core/json/jsonparse.h"

#include <QByteArray>
#include <optional>

namespace parcelo {

// A record type with a JSON form names itself for errors and text forms.
template <typename R>
concept JsonRecord = requires
{
    {
        R::kRecordName
        } -> std::convertible_to<const char *>;
};

template <JsonRecord R> struct JsonCodec<R>
{
    static R decode(const Json &v, const JsonPath &p)
    {
        return decodeNestedRecord<R>(v, p, R::kRecordName);
    }
    static Json encode(const R &r) { return encodeRecord(r, R::kRecordName); }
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
    const QString name = QLatin1String(R::kRecordName);
    const JsonPath path(name);
    const auto codec = CodecRegistry::instance().codecFor<R>();
    if (!codec)
        path.fail(QStringLiteral("no codec entered"));
    if (!value.is_object())
        path.fail(QStringLiteral("expected a JSON object"));
    return codec->decode(value, path);
}

// Parses outside bytes (bounded nesting, strict UTF-8) and decodes them as R.
template <JsonRecord R> R parseRecord(const QByteArray &bytes)
{
    return decodeRecord<R>(parseJson(bytes, QLatin1String(R::kRecordName)));
}

template <JsonRecord R> QByteArray encodeRecordBytes(const R &record)
{
    return encodeJson(encodeRecord(record, R::kRecordName));
}

} // namespace parcelo
