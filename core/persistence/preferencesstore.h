#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace parcelo {

// The preferences as one JSON object in one file. Every value is held in memory; reads
// are synchronous, and each write replaces the file atomically (0600) before it returns,
// so a write that returns has been stored. Value types: text, 64-bit integer, real,
// boolean and list of texts. A write neither copies the other values nor holds the file's
// text whole: the receive history alone can be tens of MiB.
//
// A value of another type than the reader asks for reads as absent (with one warning per
// key), so a hand-edited or damaged value never crashes a reader.
class PreferencesStore
{
public:
    // Loads the file; a missing file is an empty store. Throws PersistenceError naming
    // the file when it exists but cannot be read or does not hold a JSON object. Nothing
    // is written by loading, so a damaged file stays as it is.
    explicit PreferencesStore(QString filePath);

    const QString &filePath() const { return m_path; }

    // Reads the file again, dropping the values held in memory. Throws like the
    // constructor; the held values are kept when it does.
    void reload();

    bool contains(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const; // an integer reads as real too
    std::optional<bool> getBool(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    // Writers throw PersistenceError when the file cannot be written; the value held in
    // memory is then left as it was, so memory and file never disagree.
    void setString(const QString &key, const QString &value);
    void setInt(const QString &key, qint64 value);
    void setDouble(
        const QString &key, double value); // throws std::invalid_argument when not finite
    void setBool(const QString &key, bool value);
    void setStringList(const QString &key, const QStringList &value);
    // The same for texts already in UTF-8, taken over without a copy.
    void setUtf8StringList(const QString &key, std::vector<std::string> values);
    void remove(const QString &key);
    // Drops every key and empties the file.
    void clear();

private:
    using Json = nlohmann::ordered_json;

    const Json *find(const QString &key) const;
    void warnWrongType(const QString &key, const char *expected) const;
    // Writes the file as it is with key holding value (taken out when value is absent),
    // then makes that change in memory.
    void store(const std::string &key, std::optional<Json> value);
    void storeAll(const Json &values) const;
    Json load() const;

    QString m_path;
    Json m_values;
    mutable QSet<QString> m_warnedKeys;
};

} // namespace parcelo
