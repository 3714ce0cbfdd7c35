/*
 * Keeps the preferences as one JSON object in memory and mirrors it to a file. Getters answer from
 * memory and never touch the file; a missing key, a null and a value of the wrong type all read as
 * absent. Setters go through store(), which writes the whole file first and changes memory only
 * once that has worked, so the two agree after a failure too. Because each change rewrites
 * everything, IndentedJsonWriter streams the text to writeFileAtomically() in pieces.
 */
#include "core/persistence/preferencesstore.h"

#include "core/log/logger.h"
#include "core/persistence/atomicfile.h"
#include "core/persistence/persistenceerror.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace parcelo {

namespace {

const Logger &log()
{
    static const Logger logger(QStringLiteral("Persistence"));
    return logger;
}

std::string keyOf(const QString &key)
{
    return key.toStdString();
}

QString textOf(const std::string &value)
{
    return QString::fromStdString(value);
}

// Writes JSON in the layout of the library's dump with an indent of 2 (the file's form since
// its first version), in pieces, so that the text of a large value is never held whole.
class IndentedJsonWriter
{
public:
    using Json = nlohmann::ordered_json;
    using Member = std::pair<const std::string *, const Json *>;

    // Keeps a reference to write, so the writer must not outlive the callback that received it.
    explicit IndentedJsonWriter(const AtomicFileWriter &write)
        : m_write(write)
    {
        // The buffer is flushed only after an append has reached the limit, so it can run past it:
        // 65,500 bytes plus a piece of 100 makes 65,600. The extra room takes such overruns
        // without a new allocation.
        m_buffer.reserve(kPieceBytes + 4096);
    }

    // Takes pointers to names and values instead of a JSON object, so that store() can write the
    // held values with one of them exchanged and copy none.
    void object(const std::vector<Member> &members, int level)
    {
        if (members.empty()) {
            text("{}");
            return;
        }
        text("{\n");
        for (std::size_t i = 0; i < members.size(); ++i) {
            indent(level + 1);
            // The name goes out as a JSON string, which gives it its quotes and escapes.
            leaf(Json(*members[i].first));
            text(": ");
            value(*members[i].second, level + 1);
            text(i + 1 < members.size() ? ",\n" : "\n");
        }
        indent(level);
        text("}");
    }

    void value(const Json &v, int level)
    {
        if (v.is_object()) {
            std::vector<Member> members;
            members.reserve(v.size());
            for (const auto &[key, element] : v.get_ref<const Json::object_t &>())
                members.emplace_back(&key, &element);
            // An empty array falls through to leaf(), whose dump gives "[]"; an empty object is
            // handled in object() as "{}".
            object(members, level);
        } else if (v.is_array() && !v.empty()) {
            text("[\n");
            for (std::size_t i = 0; i < v.size(); ++i) {
                indent(level + 1);
                value(v[i], level + 1);
                text(i + 1 < v.size() ? ",\n" : "\n");
            }
            indent(level);
            text("]");
        } else {
            leaf(v);
        }
    }

    void text(std::string_view piece)
    {
        m_buffer.append(piece);
        if (m_buffer.size() >= kPieceBytes)
            flush();
    }

    // The caller has to call this at the end: the destructor does not, and whatever is still below
    // the piece size would be missing from the file. The view passed on is valid only during the
    // call, as the buffer is reused.
    void flush()
    {
        m_write(m_buffer);
        m_buffer.clear();
    }

private:
    static constexpr std::size_t kPieceBytes = 64 * 1024;

    void leaf(const Json &v)
    {
        // Indent -1 puts the value on one line, and non-ASCII text stays UTF-8. With replace,
        // bytes that are not valid UTF-8 become the replacement character; the default handler
        // would throw in the middle of a write.
        text(v.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace));
    }
    // Two spaces a level, so level 3 gives six. It skips the size check, which the next text()
    // makes up for.
    void indent(int level) { m_buffer.append(std::size_t(level) * 2, ' '); }

    const AtomicFileWriter &m_write;
    std::string m_buffer;
};

[[noreturn]] void failOpen(const QString &path, const QString &reason)
{
    throw PersistenceError(QStringLiteral("The preferences store could not be initialised: %1: %2")
                               .arg(path, reason)
                               .toStdString());
}

} // namespace

// load() reads m_path, so m_path has to be declared before m_values.
PreferencesStore::PreferencesStore(QString filePath)
    : m_path(std::move(filePath))
    , m_values(load())
{
}

// A missing or blank file gives an empty store, but one that cannot be read or parsed throws.
// Starting empty there would let the next setter replace the user's damaged file with almost
// nothing.
PreferencesStore::Json PreferencesStore::load() const
{
    QFile file(m_path);
    if (!file.exists())
        return Json::object();
    if (!file.open(QIODevice::ReadOnly))
        failOpen(m_path, file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got before an error, so the error is checked before those bytes
    // are judged empty or parsed.
    if (file.error() != QFileDevice::NoError)
        failOpen(m_path, file.errorString());
    if (bytes.trimmed().isEmpty()) {
        // An empty file holds nothing that a fresh store could lose.
        return Json::object();
    }
    Json parsed = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded())
        failOpen(m_path, QStringLiteral("the file is not valid JSON"));
    if (!parsed.is_object())
        failOpen(m_path, QStringLiteral("the file does not hold a JSON object"));
    return parsed;
}

void PreferencesStore::reload()
{
    // If load() throws, the old values and the warning record both stay.
    m_values = load();
    m_warnedKeys.clear();
}

// The pointer leads into m_values and holds only until the next change or reload.
const PreferencesStore::Json *PreferencesStore::find(const QString &key) const
{
    const auto it = m_values.find(keyOf(key));
    if (it == m_values.end() || it->is_null())
        return nullptr;
    return &*it;
}

void PreferencesStore::warnWrongType(const QString &key, const char *expected) const
{
    // One warning per key, whichever type was asked for, until the key is set or removed or the
    // store is reloaded or cleared; a getter called often would otherwise fill the log.
    if (m_warnedKeys.contains(key))
        return;
    m_warnedKeys.insert(key);
    log().warning(QStringLiteral("Preference \"%1\" does not hold %2; it reads as absent")
                      .arg(escapeForLog(key), QLatin1String(expected)));
}

bool PreferencesStore::contains(const QString &key) const
{
    return find(key) != nullptr;
}

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string()) {
        warnWrongType(key, "a text");
        return std::nullopt;
    }
    return textOf(value->get_ref<const std::string &>());
}

std::optional<qint64> PreferencesStore::getInt(const QString &key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    if (value->is_number_unsigned()) {
        // The parser gives every non-negative integer as unsigned.
        const auto v = value->get<std::uint64_t>();
        // 9223372036854775807 is returned; one more does not fit qint64 and falls through to the
        // warning instead of turning negative.
        if (v <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(v);
    } else if (value->is_number_integer()) {
        // Takes negative numbers from the file and also values from setInt() in this run, which
        // are held as signed even when positive. A real such as 3.0 matches neither branch and
        // reads as absent.
        return value->get<std::int64_t>();
    }
    warnWrongType(key, "an integer");
    return std::nullopt;
}

std::optional<double> PreferencesStore::getDouble(const QString &key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    // Integers are accepted too: a 236 typed into the file reads as 236.0.
    if (!value->is_number()) {
        warnWrongType(key, "a number");
        return std::nullopt;
    }
    return value->get<double>();
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean()) {
        warnWrongType(key, "a boolean");
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<QStringList> PreferencesStore::getStringList(const QString &key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    // A single element of another type makes the whole list absent: ["a", 1] gives no list, not a
    // shortened one. An empty array passes and gives an empty list, which differs from absent.
    bool allTexts = value->is_array();
    if (allTexts) {
        for (const auto &element : *value)
            allTexts = allTexts && element.is_string();
    }
    if (!allTexts) {
        warnWrongType(key, "a list of texts");
        return std::nullopt;
    }
    QStringList list;
    list.reserve(qsizetype(value->size()));
    for (const auto &element : *value)
        list << textOf(element.get_ref<const std::string &>());
    return list;
}

void PreferencesStore::storeAll(const Json &values) const
{
    writeFileAtomically(m_path, [&](const AtomicFileWriter &write) {
        IndentedJsonWriter out(write);
        out.value(values, 0);
        out.text("\n");
        out.flush();
    });
}

// Sets key to value, or removes it when value is empty. A known key keeps its place and a new one
// goes last: with a, b, c held, setting b writes a, b, c, setting d writes a, b, c, d, and
// removing b writes a, c.
void PreferencesStore::store(const std::string &key, std::optional<Json> value)
{
    // The file is written from the values in memory with this one change, before the
    // change is made: a failed write leaves memory as it was.
    std::vector<IndentedJsonWriter::Member> members;
    members.reserve(m_values.size() + 1);
    bool found = false;
    for (const auto &[name, held] : m_values.get_ref<const Json::object_t &>()) {
        if (name != key) {
            members.emplace_back(&name, &held);
            continue;
        }
        found = true;
        if (value)
            members.emplace_back(&name, &*value);
    }
    if (!found && value)
        members.emplace_back(&key, &*value);
    // The members point into m_values, key and value, so none of these may change until this call
    // returns. If it throws, the lines below are not reached.
    writeFileAtomically(m_path, [&](const AtomicFileWriter &write) {
        IndentedJsonWriter out(write);
        out.object(members, 0);
        out.text("\n");
        out.flush();
    });
    if (value)
        m_values[key] = std::move(*value);
    else
        m_values.erase(key);
}

void PreferencesStore::setString(const QString &key, const QString &value)
{
    store(keyOf(key), Json(value.toStdString()));
    // Reached only when the store succeeded; the key may then warn again if a getter asks for
    // another type.
    m_warnedKeys.remove(key);
}

void PreferencesStore::setInt(const QString &key, qint64 value)
{
    store(keyOf(key), Json(std::int64_t(value)));
    m_warnedKeys.remove(key);
}

void PreferencesStore::setDouble(const QString &key, double value)
{
    // JSON has no NaN or infinity: the library would write null, which find() treats as absent, so
    // the setting would vanish silently.
    if (!std::isfinite(value))
        throw std::invalid_argument("a preference cannot hold a non-finite number");
    store(keyOf(key), Json(value));
    m_warnedKeys.remove(key);
}

void PreferencesStore::setBool(const QString &key, bool value)
{
    store(keyOf(key), Json(value));
    m_warnedKeys.remove(key);
}

void PreferencesStore::setStringList(const QString &key, const QStringList &value)
{
    std::vector<std::string> texts;
    texts.reserve(std::size_t(value.size()));
    for (const QString &element : value)
        texts.push_back(element.toStdString());
    setUtf8StringList(key, std::move(texts));
}

void PreferencesStore::setUtf8StringList(const QString &key, std::vector<std::string> values)
{
    Json list = Json::array();
    auto &elements = list.get_ref<Json::array_t &>();
    elements.reserve(values.size());
    // The strings are moved into the JSON array, so a long list is not held twice while the file
    // is written.
    for (std::string &element : values)
        elements.emplace_back(std::move(element));
    values = {};
    store(keyOf(key), std::move(list));
    m_warnedKeys.remove(key);
}

void PreferencesStore::remove(const QString &key)
{
    // Asks m_values directly, not contains(), so that a key holding null is removed as well. An
    // unknown key returns without rewriting the file.
    if (!m_values.contains(keyOf(key)))
        return;
    store(keyOf(key), std::nullopt);
    m_warnedKeys.remove(key);
}

void PreferencesStore::clear()
{
    // The empty object reaches the file first; if that fails, the values in memory stay.
    storeAll(Json::object());
    m_values = Json::object();
    m_warnedKeys.clear();
}

} // namespace parcelo
