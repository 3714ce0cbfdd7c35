#include "core/json/jsonparse.h"

#include "core/json/jsondecodeerror.h"

#include <QHashFunctions>
#include <string>
#include <unordered_map>
#include <vector>

namespace parcelo {
namespace {

// Depth of the deepest array or object, counted without parsing; stops early once
// the limit is passed. Brackets inside strings do not count.
bool nestingWithin(const QByteArray &bytes, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return false;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

// Builds the value the way nlohmann's own DOM parser does, except for objects. An ordered
// object is a vector of pairs with a constant key: each insert looks every earlier key up
// (n^2/2 comparisons for a list of n files), and each time the vector grows it copies the
// values already in it, whole subtrees, since a pair with a constant key cannot be moved.
// Here the entries of an object being built wait in a vector of their own (movable pairs)
// and go into the object once, when it closes; from kIndexedObjectKeys on, a hash index
// beside them finds a repeated key. A repeated key keeps its first place and takes the last
// value, as with the library's parser.
class OrderedDomBuilder
{
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    OrderedDomBuilder(Json &root, const JsonStreamedMember *streamed = nullptr)
        : m_root(root)
        , m_streamed(streamed)
    {
    }

    bool null()
    {
        place(nullptr);
        return true;
    }
    bool boolean(bool value)
    {
        place(value);
        return true;
    }
    bool number_integer(number_integer_t value)
    {
        place(value);
        return true;
    }
    bool number_unsigned(number_unsigned_t value)
    {
        place(value);
        return true;
    }
    bool number_float(number_float_t value, const string_t &)
    {
        place(value);
        return true;
    }
    bool string(string_t &value)
    {
        place(std::move(value));
        return true;
    }
    bool binary(binary_t &value)
    {
        place(Json::binary(std::move(value)));
        return true;
    }

    bool start_object(std::size_t)
    {
        const bool streamed = m_open.size() == 1 && m_streamedKeySeen;
        m_open.push_back(Open {place(Json::value_t::object), {}, {}, streamed});
        if (streamed)
            m_streamed->onStart();
        return true;
    }
    bool key(string_t &key)
    {
        Open &open = m_open.back();
        if (open.streamed) {
            m_entryKey = std::move(key);
            m_slot = &m_entry;
            return true;
        }
        if (m_streamed && m_open.size() == 1)
            m_streamedKeySeen = key == m_streamed->key;
        std::vector<Entry> &entries = open.entries;
        if (entries.size() >= kIndexedObjectKeys && open.index.empty()) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                open.index.emplace(entries[i].first, i);
        }
        if (!open.index.empty()) {
            const auto [at, added] = open.index.try_emplace(key, entries.size());
            if (!added) {
                m_slot = &entries[at->second].second;
                return true;
            }
        } else {
            for (Entry &entry : entries) {
                if (entry.first == key) {
                    m_slot = &entry.second;
                    return true;
                }
            }
        }
        entries.emplace_back(std::move(key), nullptr);
        m_slot = &entries.back().second;
        return true;
    }
    bool end_object()
    {
        Open &open = m_open.back();
        if (open.streamed) {
            m_open.pop_back();
            return true;
        }
        // As the vector it is: the object's own emplace looks a key up.
        auto &object
            = static_cast<Json::object_t::Container &>(open.value->get_ref<Json::object_t &>());
        object.reserve(open.entries.size());
        for (Entry &entry : open.entries)
            object.emplace_back(std::move(entry.first), std::move(entry.second));
        m_open.pop_back();
        entryDoneIfStreamed();
        return true;
    }
    bool start_array(std::size_t)
    {
        m_open.push_back(Open {place(Json::value_t::array), {}, {}, false});
        return true;
    }
    bool end_array()
    {
        m_open.pop_back();
        entryDoneIfStreamed();
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string &, const Exception &e)
    {
        throw e;
    }

private:
    static constexpr std::size_t kIndexedObjectKeys = 16;

    // Keys come from peers: seeded per process, so nobody can prepare keys that collide.
    struct KeyHash
    {
        std::size_t operator()(const std::string &key) const
        {
            return qHashBits(key.data(), key.size(), QHashSeed::globalSeed());
        }
    };

    using Entry = std::pair<std::string, Json>;
    struct Open
    {
        Json *value;
        std::vector<Entry> entries; // of an object, until it closes
        std::unordered_map<std::string, std::size_t, KeyHash> index;
        bool streamed; // the streamed member: its entries go out one by one, it stays empty
    };

    // An entry of the streamed member is whole once its value is placed (a scalar) or
    // closed (an object or a list): it goes out and is dropped.
    void entryDoneIfStreamed()
    {
        if (m_open.empty() || !m_open.back().streamed)
            return;
        m_streamed->onEntry(m_entryKey, m_entry);
        m_entry = nullptr;
    }

    // Only the innermost open container grows, so pointers into the open ones stay valid.
    template <typename Value> Json *place(Value &&value)
    {
        if (m_open.empty()) {
            m_root = Json(std::forward<Value>(value));
            return &m_root;
        }
        Json *container = m_open.back().value;
        if (container->is_array()) {
            auto &elements = container->get_ref<Json::array_t &>();
            elements.emplace_back(std::forward<Value>(value));
            return &elements.back();
        }
        *m_slot = Json(std::forward<Value>(value));
        Json *placed = m_slot;
        if (!placed->is_structured())
            entryDoneIfStreamed();
        return placed;
    }

    Json &m_root;
    const JsonStreamedMember *m_streamed;
    bool m_streamedKeySeen = false; // the root's last key is the streamed member's
    std::string m_entryKey;
    Json m_entry;
    std::vector<Open> m_open;
    Json *m_slot = nullptr;
};

} // namespace

Json parseJson(const QByteArray &bytes, const QString &what, int maxDepth)
{
    return parseJsonStreaming(bytes, what, nullptr, maxDepth);
}

Json parseJsonStreaming(
    const QByteArray &bytes, const QString &what, const JsonStreamedMember *streamed, int maxDepth)
{
    if (!nestingWithin(bytes, maxDepth))
        throw JsonDecodeError(
            what, {}, QStringLiteral("nested deeper than %1 levels").arg(maxDepth));
    try {
        // The parser rejects invalid UTF-8 inside strings and numbers that overflow a double.
        Json root;
        OrderedDomBuilder builder(root, streamed);
        Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &builder);
        return root;
    } catch (const Json::parse_error &e) {
        // The library's message quotes the offending input; keep peer bytes out of logs.
        throw JsonDecodeError(what, {}, QStringLiteral("not valid JSON near byte %1").arg(e.byte));
    } catch (const Json::exception &e) {
        throw JsonDecodeError(what, {}, QStringLiteral("not valid JSON (error %1)").arg(e.id));
    }
}

QByteArray encodeJson(const Json &value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace parcelo
