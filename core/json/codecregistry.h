#pragma once

#include "core/json/json.h"
#include "core/json/jsondecodeerror.h"
#include "core/json/jsonpath.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace parcelo {

// How one record type becomes JSON and back. decode receives a JSON object.
template <typename R> struct RecordCodec
{
    QString recordName;
    std::function<R(const Json &object, const JsonPath &path)> decode;
    std::function<Json(const R &record)> encode;
};

// Records whose field table is written out in the record itself (readJson/writeJson);
// their codec is entered the first time it is needed.
template <typename R>
concept GeneratedRecord = requires(const R &r, const Json &j, const JsonPath &p)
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

// The process-wide table of record codecs by type. Generated records enter themselves
// on first use; hand-written codecs (FileDto) are entered once at start-up. Entries are
// never removed or replaced.
class CodecRegistry
{
public:
    static CodecRegistry &instance();

    template <typename R> void enter(RecordCodec<R> codec)
    {
        std::lock_guard lock(m_mutex);
        const QString name = codec.recordName;
        if (m_codecs.try_emplace(typeid(R), std::make_shared<RecordCodec<R>>(std::move(codec)))
                .second)
            m_names.append(name);
    }

    template <typename R> std::shared_ptr<const RecordCodec<R>> find() const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_codecs.find(typeid(R));
        if (it == m_codecs.end())
            return nullptr;
        return std::static_pointer_cast<const RecordCodec<R>>(it->second);
    }

    // The codec of R, entering a generated one when missing. Null only for a
    // hand-written codec that start-up has not entered.
    template <typename R> std::shared_ptr<const RecordCodec<R>> codecFor()
    {
        if (auto found = find<R>())
            return found;
        if constexpr (GeneratedRecord<R>) {
            enter(RecordCodec<R> {QString::fromLatin1(R::kRecordName), &R::readJson,
                [](const R &r) { return r.writeJson(); }});
            return find<R>();
        } else {
            return nullptr;
        }
    }

    bool contains(const QString &recordName) const;
    QStringList recordNames() const;

private:
    CodecRegistry() = default;

    mutable std::mutex m_mutex;
    std::unordered_map<std::type_index, std::shared_ptr<const void>> m_codecs;
    QStringList m_names;
};

// The key that, inside a nested object, names the record type it was written as.
inline constexpr const char *kJsonTypeKey = "__type";

// Nested record: must be an object; a "__type" naming another record is refused.
template <typename R>
R decodeNestedRecord(const Json &value, const JsonPath &path, const char *expectedName)
{
    const auto codec = CodecRegistry::instance().codecFor<R>();
    if (!codec)
        path.fail(QStringLiteral("no codec entered for %1").arg(QLatin1String(expectedName)));
    if (!value.is_object())
        path.fail(QStringLiteral("expected a %1 object").arg(codec->recordName));
    const auto type = value.find(kJsonTypeKey);
    if (type != value.end() && !type->is_null()
        && !(type->is_string()
            && fromUtf8String(type->get_ref<const std::string &>()) == codec->recordName))
        path.fail(QStringLiteral("the object is not a %1").arg(codec->recordName));
    return codec->decode(value, path);
}

template <typename R> Json encodeRecord(const R &record, const char *name)
{
    const auto codec = CodecRegistry::instance().codecFor<R>();
    if (!codec)
        throw JsonEncodeError(QStringLiteral("no codec entered for %1").arg(QLatin1String(name)));
    return codec->encode(record);
}

} // namespace parcelo
