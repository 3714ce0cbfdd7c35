// The paired devices store and its stored list.
#include "core/json/jsonparse.h"
#include "core/persistence/preferencesstore.h"
#include "testutil.h"
#include "transfer/favorites/favoritedevicesservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace parcelo;

namespace {

// These tests run a FavoriteDevicesService on a real preferences file in a temporary folder and
// check the list twice: in memory through state(), and on disk through a second store. The device
// helper derives id and pairId from the fingerprint, so entries with different fingerprints differ
// in all three, while address and port are the same for all. Every change is a coroutine that
// test::runTask drives to its end, so a check after it sees the finished change, and an error
// inside it is rethrown in the test.
FavoriteDevice device(const QString &fingerprint, const QString &alias)
{
    FavoriteDevice d;
    d.id = u"id-" + fingerprint;
    d.fingerprint = fingerprint;
    d.ip = QStringLiteral("192.168.1.2");
    d.port = 41284;
    d.alias = alias;
    d.pairId = u"pair-" + fingerprint;
    return d;
}

class Favorites : public ::testing::Test
{
protected:
    QString prefsPath() const { return dir.filePath(QStringLiteral("preferences.json")); }
    QStringList aliases() const
    {
        QStringList out;
        for (const FavoriteDevice &d : *service->state())
            out << d.alias;
        return out;
    }
    // Fingerprint and alias are the same word, so the order of aliases() also shows the order of
    // fingerprints.
    void storeThree()
    {
        for (const char *name : {"first", "second", "third"})
            test::runTask(service->addOrReplace(
                device(QString::fromLatin1(name), QString::fromLatin1(name))));
    }
    // A fresh service reading the stored list.
    QStringList storedAliases()
    {
        // A second store on the same file, not prefs, so the answer comes from what was written
        // and not from what prefs holds in memory.
        PreferencesStore reread(prefsPath());
        FavoriteDevicesService loaded(reread);
        QStringList out;
        for (const FavoriteDevice &d : *loaded.state())
            out << d.alias;
        return out;
    }

    // Declaration order matters: prefs takes its path from dir, and service is built on prefs.
    QTemporaryDir dir;
    PreferencesStore prefs {prefsPath()};
    std::unique_ptr<FavoriteDevicesService> service
        = std::make_unique<FavoriteDevicesService>(prefs);
};

TEST_F(Favorites, AddOrReplaceKeepsThePositionOfAPairedFingerprint)
{
    storeThree();
    FavoriteDevice again = device(QStringLiteral("second"), QStringLiteral("second"));
    // Only the fingerprint still matches the stored entry, so a match by id or pairId would append
    // a fourth device.
    again.id = QStringLiteral("new-id");
    again.pairId = QStringLiteral("new-pair");
    again.editedAlias = QStringLiteral("Kitchen");
    test::runTask(service->addOrReplace(again));
    EXPECT_EQ(aliases(), (QStringList {"first", "second", "third"}));
    EXPECT_EQ(service->state()->at(1), again);
    EXPECT_EQ(storedAliases(), aliases());
}

TEST_F(Favorites, MoveTakesTheFinalIndex)
{
    // The target index counts after the device is taken out: for 0 to 2, removing "first" leaves
    // second, third, and inserting at 2 puts it last. Counted before removal, it would land
    // between them.
    const std::tuple<int, int, QStringList> cases[] = {
        {0, 2, {"second", "third", "first"}}, {2, 0, {"third", "first", "second"}},
        {1, 1, {"first", "second", "third"}},
        {0, 5, {"first", "second", "third"}}, // out of range: nothing moves
    };
    for (const auto &[from, to, expected] : cases) {
        // Each case needs an empty store and a new service. On a list left as second, third,
        // first, storeThree would replace the entries in place and keep that order.
        prefs.clear();
        service = std::make_unique<FavoriteDevicesService>(prefs);
        storeThree();
        test::runTask(service->move(from, to));
        EXPECT_EQ(aliases(), expected) << from << "->" << to;
        EXPECT_EQ(storedAliases(), expected);
    }
}

TEST_F(Favorites, UpdateAddressChangesOnlyWhatDiffers)
{
    storeThree();
    FavoriteDevice named = device(QStringLiteral("second"), QStringLiteral("second"));
    named.editedAlias = QStringLiteral("Kitchen");
    test::runTask(service->addOrReplace(named));
    const FavoriteDeviceList before = service->state();
    const QDateTime stored = QFileInfo(prefsPath()).lastModified();

    // Two calls that must change nothing: an unknown fingerprint, which must not be added, and a
    // known one with the values it already has.
    test::runTask(service->updateAddress(
        QStringLiteral("nobody"), QStringLiteral("x"), QStringLiteral("1.1.1.1"), 1));
    test::runTask(service->updateAddress(
        QStringLiteral("second"), QStringLiteral("second"), QStringLiteral("192.168.1.2"), 41284));
    EXPECT_EQ(service->state(), before) << "same list object: watchers are not told";
    EXPECT_EQ(QFileInfo(prefsPath()).lastModified(), stored);

    // The received alias changes, but the name in editedAlias and the pairing must survive.
    test::runTask(service->updateAddress(
        QStringLiteral("second"), QStringLiteral("Renamed"), QStringLiteral("192.168.1.9"), 5000));
    const FavoriteDevice &changed = service->state()->at(1);
    EXPECT_EQ(changed.alias, QStringLiteral("Renamed"));
    EXPECT_EQ(changed.ip, QStringLiteral("192.168.1.9"));
    EXPECT_EQ(changed.port, 5000);
    EXPECT_EQ(changed.editedAlias, QStringLiteral("Kitchen"));
    EXPECT_EQ(changed.pairId, named.pairId);
}

TEST_F(Favorites, RemoveDropsEveryEntryOfTheFingerprint)
{
    // Two entries of one fingerprint exist only in a list edited outside the program.
    const QString a = QString::fromUtf8(
        encodeJson(device(QStringLiteral("dup"), QStringLiteral("one")).toJson()));
    const QString b = QString::fromUtf8(
        encodeJson(device(QStringLiteral("dup"), QStringLiteral("two")).toJson()));
    const QString c = QString::fromUtf8(
        encodeJson(device(QStringLiteral("keep"), QStringLiteral("three")).toJson()));
    // The damaged string stands between valid entries, so loading must go on past it and not stop
    // there.
    prefs.setStringList(QStringLiteral("devices"), {a, QStringLiteral("{broken"), b, c});
    service = std::make_unique<FavoriteDevicesService>(prefs);
    EXPECT_EQ(aliases(), (QStringList {"one", "two", "three"}))
        << "a damaged entry is dropped, the rest kept";
    // Stopping at the first match would leave "two" behind.
    test::runTask(service->remove(QStringLiteral("dup")));
    EXPECT_EQ(aliases(), QStringList {"three"});
    EXPECT_EQ(storedAliases(), QStringList {"three"});
}

TEST_F(Favorites, AFailedSaveKeepsTheOldList)
{
    storeThree();
    const FavoriteDeviceList before = service->state();
    // A folder where the store's file belongs makes every write fail, also for root.
    ASSERT_TRUE(QFile::remove(prefsPath()));
    // The file has to be gone first, since mkpath cannot make a folder where a file exists.
    ASSERT_TRUE(QDir().mkpath(prefsPath()));
    EXPECT_ANY_THROW(test::runTask(service->remove(QStringLiteral("first"))));
    // This fails if the shorter list is published before the save has succeeded.
    EXPECT_EQ(service->state(), before);
}

} // namespace
