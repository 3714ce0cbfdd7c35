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

[[noreturn]] void failOpen(const QString &path, const QString &reason)
{
    throw PersistenceError(QStringLiteral("The preferences store could not be initialised: %1: %2")
                               .arg(path, reason)
                               .toStdString());
}

} // namespace

PreferencesStore::PreferencesStore(QString filePath)
    : m_path(std::move(filePath))
    , m_values(load())
{
}

PreferencesStore::Json PreferencesStore::load() const
{
    QFile file(m_path);
    if (!file.exists())
        return Json::object();
    if (!file.open(QIODevice::ReadOnly))
        failOpen(m_path, file.errorString());
    const QByteArray bytes = file.readAll();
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
    m_values = load();
    m_warnedKeys.clear();
}

const PreferencesStore::Json *PreferencesStore::find(const QString &key) const
{
    const auto it = m_values.find(keyOf(key));
    if (it == m_values.end() || it->is_null())
        return nullptr;
    return &*it;
}

void PreferencesStore::warnWrongType(const QString &key, const char *expected) const
{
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
        if (v <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(v);
    } else if (value->is_number_integer()) {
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

void PreferencesStore::store(Json next)
{
    const std::string text
        = next.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace) + '\n';
    writeFileAtomically(m_path, QByteArray::fromStdString(text));
    m_values = std::move(next);
}

void PreferencesStore::setString(const QString &key, const QString &value)
{
    Json next = m_values;
    next[keyOf(key)] = value.toStdString();
    store(std::move(next));
    m_warnedKeys.remove(key);
}

void PreferencesStore::setInt(const QString &key, qint64 value)
{
    Json next = m_values;
    next[keyOf(key)] = std::int64_t(value);
    store(std::move(next));
    m_warnedKeys.remove(key);
}

void PreferencesStore::setDouble(const QString &key, double value)
{
    if (!std::isfinite(value))
        throw std::invalid_argument("a preference cannot hold a non-finite number");
    Json next = m_values;
    next[keyOf(key)] = value;
    store(std::move(next));
    m_warnedKeys.remove(key);
}

void PreferencesStore::setBool(const QString &key, bool value)
{
    Json next = m_values;
    next[keyOf(key)] = value;
    store(std::move(next));
    m_warnedKeys.remove(key);
}

void PreferencesStore::setStringList(const QString &key, const QStringList &value)
{
    Json list = Json::array();
    for (const QString &element : value)
        list.push_back(element.toStdString());
    Json next = m_values;
    next[keyOf(key)] = std::move(list);
    store(std::move(next));
    m_warnedKeys.remove(key);
}

void PreferencesStore::remove(const QString &key)
{
    if (!m_values.contains(keyOf(key)))
        return;
    Json next = m_values;
    next.erase(keyOf(key));
    store(std::move(next));
    m_warnedKeys.remove(key);
}

void PreferencesStore::clear()
{
    store(Json::object());
    m_warnedKeys.clear();
}

} // namespace parcelo
