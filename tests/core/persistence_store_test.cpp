/*
 * Tests the preferences store alone, without the service around it: typed values written and read
 * back, the exact text of the file, and behaviour on odd content and failed writes. The tests set
 * values on one store and then look either at the raw file or through a second store on the same
 * path, so a value that lives only in memory does not pass. The rule behind most checks is that a
 * setter has written the file when it returns, and that a getter gives no value rather than a
 * converted one.
 */
#include "core/persistence/persistenceerror.h"
#include "core/persistence/preferencesstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace parcelo;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // The folder must already exist, as nothing here creates it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(PreferencesStore, ValuesSurviveAReloadWithTheirTypes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    {
        // The block ends this store, so the values below can only come from the file.
        PreferencesStore store(path);
        store.setString(QStringLiteral("text"), QString::fromUtf8("Grüße \"quoted\"\n"));
        // The lowest 64-bit value, and 0xFF2E9AA5 below, which does not fit a signed 32-bit
        // number, would both be damaged by a narrower type on the way.
        store.setInt(QStringLiteral("int"), std::numeric_limits<qint64>::min());
        store.setInt(QStringLiteral("big"), 0xFF2E9AA5);
        store.setDouble(QStringLiteral("real"), 236.0);
        store.setBool(QStringLiteral("bool"), false);
        // The first text is itself JSON and must come back as a string, not as an object. The
        // empty text must not be dropped.
        store.setStringList(QStringLiteral("list"), {QStringLiteral("{\"a\":1}"), QString()});
        store.setStringList(QStringLiteral("empty"), {});
    }
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0); // owner only

    PreferencesStore store(path);
    EXPECT_EQ(store.getString(QStringLiteral("text")), QString::fromUtf8("Grüße \"quoted\"\n"));
    EXPECT_EQ(store.getInt(QStringLiteral("int")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(store.getInt(QStringLiteral("big")), 0xFF2E9AA5);
    EXPECT_EQ(store.getDouble(QStringLiteral("real")), 236.0);
    EXPECT_EQ(store.getInt(QStringLiteral("real")), std::nullopt); // a real is no integer
    EXPECT_EQ(store.getBool(QStringLiteral("bool")), false);
    EXPECT_EQ(store.getStringList(QStringLiteral("list")),
        (QStringList {QStringLiteral("{\"a\":1}"), QString()}));
    // An empty list is a value of its own and differs from a missing key, which reads as no value.
    EXPECT_EQ(store.getStringList(QStringLiteral("empty")), QStringList());
    EXPECT_EQ(store.getString(QStringLiteral("missing")), std::nullopt);

    store.remove(QStringLiteral("text"));
    // The new store reads the file while the first one still lives, so the removal must have been
    // written at once and not when the store ends.
    EXPECT_FALSE(PreferencesStore(path).contains(QStringLiteral("text")));
    store.clear();
    EXPECT_FALSE(PreferencesStore(path).contains(QStringLiteral("int")));
}

// The file is written in pieces, never as one text; readers of the file (and people) see
// the same indented form as ever, whatever order the changes came in.
TEST(PreferencesStore, FileKeepsItsIndentedFormThroughChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    PreferencesStore store(path);
    // A model of the file, changed in step with the store. The ordered type keeps keys in the
    // order of insertion, which the comparison of the text depends on.
    nlohmann::ordered_json expected = nlohmann::ordered_json::object();
    const auto fileIsExpected = [&] {
        return readFile(path).toStdString()
            == expected.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            + '\n';
    };

    // Clearing an empty store still writes the file, which then holds an empty object.
    store.clear();
    EXPECT_TRUE(fileIsExpected());
    store.setString(QStringLiteral("alias"), QString::fromUtf8("Zoë's \"desk\"\t"));
    expected["alias"] = "Zoë's \"desk\"\t";
    store.setStringList(QStringLiteral("files"), {});
    expected["files"] = nlohmann::ordered_json::array();
    store.setDouble(QStringLiteral("split"), 236.5);
    expected["split"] = 236.5;
    EXPECT_TRUE(fileIsExpected());

    // A large list, and a value replaced before it keeps its place.
    std::vector<std::string> texts;
    // The texts contain quotes that have to be escaped: number 8 is {"fileName":"d1/f8"}.
    for (int i = 0; i < 5000; ++i)
        texts.push_back(
            "{\"fileName\":\"d" + std::to_string(i % 7) + "/f" + std::to_string(i) + "\"}");
    expected["files"] = texts;
    store.setUtf8StringList(QStringLiteral("files"), texts);
    // The type changes from text to number, yet the key stays first in the file. Only a new key
    // such as the one below goes to the end.
    store.setInt(QStringLiteral("alias"), -3);
    expected["alias"] = -3;
    store.setBool(QStringLiteral("last"), true);
    expected["last"] = true;
    EXPECT_TRUE(fileIsExpected());
    EXPECT_EQ(PreferencesStore(path).getStringList(QStringLiteral("files"))->size(), 5000);

    // Bytes that are no UTF-8 are replaced, so the file stays readable.
    store.setUtf8StringList(QStringLiteral("files"), {"a\xff"});
    // The model keeps the invalid byte, and its dump replaces it just as the store must.
    expected["files"] = std::vector<std::string> {"a\xff"};
    EXPECT_TRUE(fileIsExpected());
    EXPECT_EQ(PreferencesStore(path).getStringList(QStringLiteral("files")),
        QStringList {QString::fromUtf8("a\uFFFD")});

    store.remove(QStringLiteral("files"));
    expected.erase("files");
    EXPECT_TRUE(fileIsExpected());
}

TEST(PreferencesStore, ValuesOfAnotherTypeReadAsAbsent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    // The value of huge is 2^64 - 1, which does not fit a signed 64-bit number and must read as
    // absent instead of wrapping to -1.
    writeFile(
        path, R"({"text": 1, "int": "1", "huge": 18446744073709551615, "bool": 1, "list": ["a", 1],
                        "real": "1.5", "null": null})");
    PreferencesStore store(path);
    EXPECT_EQ(store.getString(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(store.getInt(QStringLiteral("int")), std::nullopt);
    EXPECT_EQ(store.getInt(QStringLiteral("huge")), std::nullopt);
    EXPECT_EQ(store.getBool(QStringLiteral("bool")), std::nullopt);
    // One element of another type makes the whole list absent; the valid text is not returned
    // alone.
    EXPECT_EQ(store.getStringList(QStringLiteral("list")), std::nullopt);
    EXPECT_EQ(store.getDouble(QStringLiteral("real")), std::nullopt);
    // A stored null counts as absent, while a value of an unexpected type is still contained
    // although its getter gives nothing.
    EXPECT_FALSE(store.contains(QStringLiteral("null")));
    EXPECT_TRUE(store.contains(QStringLiteral("text")));
}

TEST(PreferencesStore, FailedWriteLeavesMemoryAndFileAsTheyWere)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/preferences.json");
    PreferencesStore store(path);
    store.setInt(QStringLiteral("port"), 41284);

    // A file where the folder was: no temporary file can be made beside the store.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    writeFile(folder, "x");
    // The change must not stay in memory when the write fails, or the store would report 50000
    // while no file holds it.
    EXPECT_THROW(store.setInt(QStringLiteral("port"), 50000), PersistenceError);
    EXPECT_THROW(store.remove(QStringLiteral("port")), PersistenceError);
    EXPECT_EQ(store.getInt(QStringLiteral("port")), 41284);
    EXPECT_EQ(readFile(folder), "x");

    // JSON has no notation for NaN, so the setter refuses it as a bad argument and not as a failed
    // write.
    EXPECT_THROW(store.setDouble(QStringLiteral("w"), std::nan("")), std::invalid_argument);
}

TEST(PreferencesStore, EmptyFileIsAnEmptyStore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    // No bytes at all is not valid JSON, but it is accepted as a store without values.
    writeFile(path, "");
    PreferencesStore store(path);
    EXPECT_FALSE(store.contains(QStringLiteral("alias")));
}
