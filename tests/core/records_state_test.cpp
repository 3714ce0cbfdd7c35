/*
 * Checks the records that are stored or held in memory and the helpers around them: decoding with
 * defaults and conversions, equality, text forms, file name rules, enum order, identifiers and
 * request addresses. Builders in the unnamed namespace return fresh sample values, so a test can
 * alter its copy without touching another test. The tests build a value, pass it through a call
 * such as fromJson, toJson, toString or ==, and compare the result with a literal or a second
 * value. They hand no state to one another, so they need no particular order.
 */
#include "core/json/jsonrecord.h"
#include "core/records/apiroute.h"
#include "core/records/crossfile.h"
#include "core/records/device.h"
#include "core/records/favoritedevice.h"
#include "core/records/filekinds.h"
#include "core/records/historyentry.h"
#include "core/records/logentry.h"
#include "core/records/nearbydevicesstate.h"
#include "core/records/networkstate.h"
#include "core/records/preuploadrequestdto.h"
#include "core/records/preuploadresponsedto.h"
#include "core/records/receivesessionstate.h"
#include "core/records/sendsessionstate.h"
#include "core/records/sessionstatus.h"
#include "core/util/ids.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace parcelo;

namespace {

// Holds eight of the twelve keys that toJson writes. allowUpload, allowOverwrite, hideDevice and
// editedAlias are absent, so decoding has to supply them.
Json storedFavorite()
{
    return Json {{"id", "a1"}, {"fingerprint", "fp"}, {"ip", "192.168.1.4"}, {"port", 41284},
        {"alias", "Laptop"}, {"deviceType", "mac"}, {"deviceModel", "macOS"}, {"pairId", "b2"}};
}

// Has no unread, fingerprint or alias key, so decoding must fill those in. The half second in the
// timestamp shows up any loss of milliseconds.
Json storedHistory()
{
    return Json {{"id", "h1"}, {"fileName", "a.pdf"}, {"fileType", "pdf"}, {"fileSize", 48213},
        {"timestamp", "2025-03-05T09:20:30.500Z"}};
}

// Two samples differ exactly when their ip arguments differ, since the other fields are constant.
// Fields not named here keep the defaults of Device.
Device sampleDevice(const QString &ip)
{
    return Device {.ip = ip,
        .port = 41284,
        .fingerprint = QStringLiteral("fp"),
        .alias = QStringLiteral("A"),
        .deviceType = DeviceType::windows};
}

} // namespace

TEST(StoredRecords, FavoriteDeviceFillsDefaultsAndRoundTrips)
{
    const FavoriteDevice eightKeys = FavoriteDevice::fromJson(storedFavorite());
    // The four absent keys do not share one default: both permissions come out true, hideDevice
    // false and editedAlias unset.
    EXPECT_TRUE(eightKeys.allowUpload);
    EXPECT_TRUE(eightKeys.allowOverwrite);
    EXPECT_FALSE(eightKeys.hideDevice);
    EXPECT_EQ(eightKeys.editedAlias, std::nullopt);
    EXPECT_EQ(eightKeys.pairId, QStringLiteral("b2"));

    // An explicit null in these two keys means the same as a missing key, so the record equals the
    // one decoded without them.
    Json nulls = storedFavorite();
    nulls["allowUpload"] = nullptr;
    nulls["hideDevice"] = nullptr;
    EXPECT_EQ(FavoriteDevice::fromJson(nulls), eightKeys);

    // Wrong value kinds in a stored favourite are converted rather than refused. The text "41284"
    // becomes the number 41284 and 1 becomes true. The text "yes" becomes false, not the default
    // true, so a present but unusable flag does not act like a missing one. An unknown type name
    // falls back to unknown.
    Json conversions = storedFavorite();
    conversions["port"] = "41284";
    conversions["allowUpload"] = "yes";
    conversions["allowOverwrite"] = 1;
    conversions["deviceType"] = "toaster";
    const FavoriteDevice converted = FavoriteDevice::fromJson(conversions);
    EXPECT_EQ(converted.port, 41284);
    EXPECT_FALSE(converted.allowUpload);
    EXPECT_TRUE(converted.allowOverwrite);
    EXPECT_EQ(converted.deviceType, DeviceType::unknown);

    // The leniency ends at the fingerprint: it has no default, so a record without it is refused.
    Json noFingerprint = storedFavorite();
    noFingerprint.erase("fingerprint");
    EXPECT_THROW(FavoriteDevice::fromJson(noFingerprint), JsonDecodeError);

    // All twelve keys in field order, nulls included.
    const Json written = eightKeys.toJson();
    // Collecting the keys in a vector makes their order part of the check, which a lookup by key
    // would not.
    std::vector<std::string> keys;
    for (const auto &[key, value] : written.items())
        keys.push_back(key);
    EXPECT_EQ(keys,
        (std::vector<std::string> {"id", "fingerprint", "ip", "port", "alias", "deviceType",
            "deviceModel", "pairId", "allowUpload", "allowOverwrite", "hideDevice",
            "editedAlias"}));
    EXPECT_TRUE(written["editedAlias"].is_null());
    // The null written for editedAlias must decode back to an unset value for this to hold.
    EXPECT_EQ(FavoriteDevice::fromJson(written), eightKeys);
}

TEST(StoredRecords, HistoryEntryDefaultsAndTimestampForms)
{
    const HistoryEntry entry = HistoryEntry::fromJson(storedHistory());
    EXPECT_TRUE(entry.unread);
    EXPECT_EQ(entry.fingerprint, std::nullopt);
    EXPECT_EQ(entry.alias, std::nullopt);
    EXPECT_EQ(entry.fileType, FileType::pdf);

    // This is the instant spelled out in storedHistory: 09:20:30 and 500 milliseconds, in UTC.
    const QDateTime instant(QDate(2025, 3, 5), QTime(9, 20, 30, 500), Qt::UTC);
    EXPECT_EQ(entry.timestamp, instant);

    // The timestamp may also arrive as a number, read as milliseconds since the epoch.
    Json asMillis = storedHistory();
    asMillis["timestamp"] = instant.toMSecsSinceEpoch();
    EXPECT_EQ(HistoryEntry::fromJson(asMillis).timestamp, instant);

    // A null unread gives true, as a missing one does, and a type name outside the enum gives
    // FileType::other.
    Json nullUnread = storedHistory();
    nullUnread["unread"] = nullptr;
    nullUnread["fileType"] = "zip";
    const HistoryEntry other = HistoryEntry::fromJson(nullUnread);
    EXPECT_TRUE(other.unread);
    EXPECT_EQ(other.fileType, FileType::other);

    // A local time is stored as the same instant in UTC.
    HistoryEntry local = entry;
    // An offset of 3600 seconds is one hour ahead of UTC, so 10:20:30.500 here is 09:20:30.500Z in
    // the stored text.
    local.timestamp = QDateTime(QDate(2025, 3, 5), QTime(10, 20, 30, 500), Qt::OffsetFromUTC, 3600);
    EXPECT_EQ(local.toJson()["timestamp"], "2025-03-05T09:20:30.500Z");
    // The stored text does not carry the one-hour offset. The round trip is still equal because
    // QDateTime compares instants, not the way they are expressed.
    EXPECT_EQ(HistoryEntry::fromJson(local.toJson()), local);
}

TEST(RecordEquality, CollectionsCompareAsTheirKindDemands)
{
    // Sets and maps by content whatever the order; lists in order.
    NearbyDevicesState a;
    a.runningIps = {QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")};
    a.devices.insert(QStringLiteral("10.0.0.5"), sampleDevice(QStringLiteral("10.0.0.5")));
    a.devices.insert(QStringLiteral("10.0.0.6"), sampleDevice(QStringLiteral("10.0.0.6")));
    NearbyDevicesState b;
    // The same two addresses as in a, listed the other way round. The devices below are likewise
    // inserted in the opposite order.
    b.runningIps = {QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.1")};
    b.devices.insert(QStringLiteral("10.0.0.6"), sampleDevice(QStringLiteral("10.0.0.6")));
    b.devices.insert(QStringLiteral("10.0.0.5"), sampleDevice(QStringLiteral("10.0.0.5")));
    EXPECT_EQ(a, b);
    // The key exists already, so this replaces its value. The keys of a and b still match, which
    // means the difference has to be found in the device itself.
    b.devices.insert(QStringLiteral("10.0.0.6"), sampleDevice(QStringLiteral("10.0.0.7")));
    EXPECT_NE(a, b);

    const NetworkState n1 {
        .localIps = {QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}, .initialized = true};
    // The same two addresses swapped. For localIps the position counts, unlike for runningIps
    // above.
    const NetworkState n2 {
        .localIps = {QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.1")}, .initialized = true};
    EXPECT_NE(n1, n2);

    // A receive session differs when one file's token differs.
    const FileDto file {.id = QStringLiteral("f"), .fileName = QStringLiteral("a"), .size = 1};
    ReceiveSessionState r1 {
        .sessionId = QStringLiteral("s"), .sender = sampleDevice(QStringLiteral("10.0.0.5"))};
    r1.files.insert(
        QStringLiteral("f"), ReceivingFile {.file = file, .token = QStringLiteral("t1")});
    // The copy is first shown to be equal, so the later difference can come from nothing but the
    // token.
    ReceiveSessionState r2 = r1;
    EXPECT_EQ(r1, r2);
    // Inserting under an existing key replaces the entry in r2 and leaves r1 with its token t1.
    r2.files.insert(
        QStringLiteral("f"), ReceivingFile {.file = file, .token = QStringLiteral("t2")});
    EXPECT_NE(r1, r2);

    // Cancel tokens by identity.
    SendSessionState s1 {
        .sessionId = QStringLiteral("s"), .cancelToken = std::make_shared<CancelToken>()};
    // Copying the state copies the shared pointer, so both states refer to one CancelToken and are
    // equal.
    SendSessionState s2 = s1;
    EXPECT_EQ(s1, s2);
    // A second token, freshly made just like the first, is still another object, and that alone
    // makes the states differ.
    s2.cancelToken = std::make_shared<CancelToken>();
    EXPECT_NE(s1, s2);
}

TEST(RecordEquality, OrderedMapReplacesInPlaceAndRemoves)
{
    // The keys go in as c, a, b, an order that sorting would change, so the test can tell
    // insertion order from sorted order.
    OrderedMap<QString, int> map {
        {QStringLiteral("c"), 1}, {QStringLiteral("a"), 2}, {QStringLiteral("b"), 3}};
    // Key a keeps its second place and takes the value 9. Removing and appending it would give c,
    // b, a instead.
    map.insert(QStringLiteral("a"), 9);
    EXPECT_EQ(map.keys(),
        (QList<QString> {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    // remove reports whether the key was there: true the first time, false once it has gone.
    EXPECT_TRUE(map.remove(QStringLiteral("c")));
    EXPECT_FALSE(map.remove(QStringLiteral("c")));
    // The entries behind the removed one must still be found under their own keys, with a keeping
    // its replaced value. find answers null for a missing key.
    EXPECT_EQ(map.value(QStringLiteral("a")), 9);
    EXPECT_EQ(map.value(QStringLiteral("b")), 3);
    EXPECT_EQ(map.find(QStringLiteral("c")), nullptr);
}

TEST(RecordEquality, OrderedMapCopiesChangeApartAcrossManyBlocks)
{
    // Sizes around the block boundaries: copies share their entries, and a change to one
    // copy never shows in another.
    for (const int n : {1, 63, 64, 65, 200}) {
        // Keys "0" to "n-1" map to their own number, so the place, key and value of an entry can
        // each be worked out from the others.
        OrderedMap<QString, int> original;
        for (int i = 0; i < n; ++i)
            original.insert(QString::number(i), i);
        OrderedMap<QString, int> changed = original;
        // Replaces the last entry of the copy and then appends one, which covers both kinds of
        // change. For n = 1 the last entry is also the first.
        changed.insert(QString::number(n - 1), -1);
        changed.insert(QStringLiteral("new"), 7);
        OrderedMap<QString, int> grown = original;
        // changed and grown both append to a copy of the same original, so neither may show the
        // key that the other added.
        grown.insert(QStringLiteral("other"), 8);

        EXPECT_EQ(original.size(), n);
        EXPECT_EQ(original.value(QString::number(n - 1)), n - 1) << n;
        EXPECT_FALSE(original.contains(QStringLiteral("new")));
        EXPECT_EQ(changed.value(QString::number(n - 1)), -1);
        EXPECT_EQ(changed.keys().last(), QStringLiteral("new"));
        EXPECT_EQ(grown.keys().last(), QStringLiteral("other"));
        EXPECT_FALSE(grown.contains(QStringLiteral("new")));
        EXPECT_NE(original, changed);
        // The key another copy appended elsewhere, appended here too: both keep their own.
        grown.insert(QStringLiteral("new"), 9);
        // The key "new" now stands at index n in changed and at n + 1 in grown, behind "other",
        // with a different value in each.
        EXPECT_EQ(grown.value(QStringLiteral("new")), 9);
        EXPECT_EQ(changed.value(QStringLiteral("new")), 7);
        EXPECT_EQ(grown.keys().last(), QStringLiteral("new"));
        EXPECT_FALSE(original.contains(QStringLiteral("new")));

        // Walks the original after its copies have changed. The counter is compared with the key
        // first and advanced while comparing the value, so these two checks must stay in this
        // order.
        int expected = 0;
        for (const auto &[key, value] : original) {
            EXPECT_EQ(key, QString::number(expected));
            EXPECT_EQ(value, expected++);
        }
        // Catches an iteration that stops early, which the checks inside the loop would not
        // notice.
        EXPECT_EQ(expected, n);

        // The same content built in another order is equal; one other value is not.
        OrderedMap<QString, int> reversed;
        // Filled from n - 1 down to 0, so for n above 1 the order differs while the content is the
        // same.
        for (int i = n - 1; i >= 0; --i)
            reversed.insert(QString::number(i), i);
        EXPECT_EQ(original, reversed) << n;
        // Key "0" held 0 and now holds 99. The key set is unchanged, so only the value can make
        // the maps unequal.
        reversed.insert(QStringLiteral("0"), 99);
        EXPECT_NE(original, reversed) << n;

        // Every value changed at once: same keys and order, and the copies go on apart.
        OrderedMap<QString, int> doubled
            = original.transformed([](const QString &, int value) { return 2 * value; });
        // transformed returns a new map and keeps each key in its place. For n = 65 the last value
        // goes from 64 to 128.
        EXPECT_EQ(doubled.keys(), original.keys());
        EXPECT_EQ(doubled.value(QString::number(n - 1)), 2 * (n - 1));
        doubled.insert(QStringLiteral("more"), 1);
        // Doubling leaves the value of "0" at 0, the same as in the original, so it is set to 5 to
        // tell the two maps apart.
        doubled.insert(QStringLiteral("0"), 5);
        EXPECT_EQ(doubled.keys().last(), QStringLiteral("more"));
        EXPECT_FALSE(original.contains(QStringLiteral("more")));
        EXPECT_EQ(original.value(QStringLiteral("0")), 0);
        EXPECT_EQ(doubled.value(QStringLiteral("0")), 5);

        // changed held n + 1 entries, so n remain. With n = 1 its only numbered entry goes and
        // "new" moves to the front; otherwise "1" does.
        EXPECT_TRUE(changed.remove(QString::number(0)));
        EXPECT_EQ(changed.size(), n);
        EXPECT_EQ(changed.keys().first(), n > 1 ? QStringLiteral("1") : QStringLiteral("new"));
        // The fallback -5 differs from the stored 0, so a removal that reached the original would
        // show here. With 0 as the fallback it would stay hidden.
        EXPECT_EQ(original.value(QStringLiteral("0"), -5), 0);
    }
}

TEST(TextForms, RecordsEnumsAndHiddenSecrets)
{
    const NetworkState network {.localIps = {QStringLiteral("192.168.1.20")}, .initialized = true};
    EXPECT_EQ(toString(network),
        QStringLiteral("NetworkState(localIps: (192.168.1.20), initialized: true)"));
    EXPECT_EQ(toString(SessionStatus::finishedWithErrors),
        QStringLiteral("SessionStatus.finishedWithErrors"));
    EXPECT_EQ(toString(ApiRoute::show), QStringLiteral("ApiRoute.show"));

    const LogEntry log {
        .timestamp = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 123), Qt::LocalTime),
        .log = QStringLiteral("[TCP] x")};
    // A local time is printed without a suffix, while the UTC time of the history entry below ends
    // in Z.
    EXPECT_EQ(toString(log),
        QStringLiteral("LogEntry(timestamp: 2025-03-04 05:06:07.123, log: [TCP] x)"));
    const HistoryEntry history = HistoryEntry::fromJson(storedHistory());
    EXPECT_TRUE(
        toString(history).contains(u"timestamp: 2025-03-05 09:20:30.500Z, fingerprint: null"));
    EXPECT_TRUE(toString(history).contains(u"fileType: FileType.pdf"));

    const CrossFile cross {.name = QStringLiteral("a.png"),
        .fileType = FileType::image,
        .size = 10,
        .thumbnail = QByteArray(42, 'x'),
        .timestamp = QDateTime::currentDateTime()};
    // The thumbnail appears as its length, 42 bytes, not as its content. The timestamp is not part
    // of the text, so using the current time does not make the result vary.
    EXPECT_EQ(toString(cross),
        QStringLiteral("CrossFile(name: a.png, fileType: FileType.image, size: 10, "
                       "thumbnail: 42, path: null, bytes: null)"));

    // Password hashes and upload tokens never reach a log line.
    const PreUploadRequestDto request {
        .pairId = QStringLiteral("p"), .passwordHash = QStringLiteral("deadbeef")};
    // Only the absence of the hash is checked, which leaves the text shown in its place open. The
    // next check confirms that the rest of the record is still printed.
    EXPECT_FALSE(toString(request).contains(u"deadbeef"));
    EXPECT_TRUE(toString(request).startsWith(u"PreUploadRequestDto(pairId: p, "));
    const PreUploadResponseDto response {.sessionId = QStringLiteral("s"),
        .files = {{QStringLiteral("f1"), QStringLiteral("tok123")}}};
    EXPECT_FALSE(toString(response).contains(u"tok123"));
    // The file ids stay visible; it is the tokens mapped to them that are withheld.
    EXPECT_TRUE(toString(response).contains(u"f1"));
    const SendingFile sending {
        .file = FileDto {.id = QStringLiteral("f")}, .token = QStringLiteral("tok456")};
    EXPECT_FALSE(toString(sending).contains(u"tok456"));
}

TEST(FileKinds, ExtensionsKindsAndBaseNames)
{
    // The extension is what follows the last dot, in lower case: "archive.tar.gz" gives "gz" and
    // "scan.Pdf" gives "pdf". No dot, or nothing after it, gives an empty extension and the type
    // other. A leading dot counts like any other, so ".txt" is a text file.
    const struct
    {
        const char *name;
        FileType type;
        const char *extension;
    } cases[] = {
        {"IMG_0001.HEIC", FileType::image, "heic"},
        {"clip.MOV", FileType::video, "mov"},
        {"archive.tar.gz", FileType::other, "gz"},
        {"README", FileType::other, ""},
        {"ends.", FileType::other, ""},
        {".txt", FileType::text, "txt"},
        {"a.b.c", FileType::other, "c"},
        {"song.flac", FileType::audio, "flac"},
        {"x.apk", FileType::apk, "apk"},
        {"scan.Pdf", FileType::pdf, "pdf"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fileTypeFromName(QLatin1String(c.name)), c.type) << c.name;
        EXPECT_EQ(fileExtension(QLatin1String(c.name)), QLatin1String(c.extension)) << c.name;
    }

    // Backslashes and slashes both separate folders, whatever platform the code runs on, because a
    // name may come from another system.
    EXPECT_EQ(baseName(QStringLiteral("C:\\Users\\me\\file.txt")), QStringLiteral("file.txt"));
    EXPECT_EQ(baseName(QStringLiteral("/home/me/file.txt")), QStringLiteral("file.txt"));
    // A path that ends in a separator has an empty base name, not the name of the last folder.
    EXPECT_EQ(baseName(QStringLiteral("/home/me/")), QString());
    EXPECT_EQ(baseName(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(Enumerations, DeviceTypeIndexOrderIsFixed)
{
    // The hidden-types mask and the catalogue's name list index by this order.
    const QStringList names {QStringLiteral("android"), QStringLiteral("ios"),
        QStringLiteral("mac"), QStringLiteral("windows"), QStringLiteral("linux"),
        QStringLiteral("unknown"), QStringLiteral("thisDevice")};
    const auto values = enumValues<DeviceType>();
    // Stops the test on a mismatch, since the loop below indexes names by the position in values
    // and would otherwise run past its end.
    ASSERT_EQ(values.size(), size_t(names.size()));
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(enumName(values[i]), names[qsizetype(i)]);
    EXPECT_TRUE(isPhone(DeviceType::ios));
    EXPECT_FALSE(isPhone(DeviceType::mac));
}

TEST(Identifiers, RandomAndTimeBasedIdsAre32LowerHexDigits)
{
    static const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    const QString random = newRandomId();
    const QString timeBased = newTimeBasedId();
    EXPECT_TRUE(hex32.match(random).hasMatch()) << random.toStdString();
    EXPECT_TRUE(hex32.match(timeBased).hasMatch()) << timeBased.toStdString();
    // The ids are UUIDs written without hyphens, which puts the version in the thirteenth digit,
    // index 12: 4 for random ids and 1 for time-based ones.
    EXPECT_EQ(random[12], u'4'); // version nibble
    EXPECT_EQ(timeBased[12], u'1');
    EXPECT_NE(newRandomId(), random);
    EXPECT_NE(newTimeBasedId(), timeBased);

    // Made in bulk, they have the same form and are all different.
    const QStringList batch = newRandomIds(1000);
    ASSERT_EQ(batch.size(), 1000);
    for (const QString &id : batch) {
        ASSERT_TRUE(hex32.match(id).hasMatch()) << id.toStdString();
        // Index 16 holds the variant digit. Its top two bits are 1 and 0, which leaves 8, 9, a and
        // b as possible values.
        ASSERT_EQ(id[12], u'4');
        ASSERT_TRUE(QStringLiteral("89ab").contains(id[16])) << id.toStdString(); // variant
    }
    // A set drops duplicates, so an equal size proves that all the ids differ.
    EXPECT_EQ(QSet<QString>(batch.begin(), batch.end()).size(), batch.size());
    EXPECT_TRUE(newRandomIds(0).isEmpty());
}

TEST(ApiRoutes, UrlsUnderTheRemoteBasePath)
{
    EXPECT_EQ(url(ApiRoute::info, QStringLiteral("127.0.0.1"), 41284).toString(),
        QStringLiteral("https://127.0.0.1:41284/velkor/remote/info"));
    EXPECT_EQ(apiRoutePath(ApiRoute::show), QStringLiteral("/velkor/remote/show"));

    const Device device = sampleDevice(QStringLiteral("192.168.1.5"));
    // Host and port come from the device, the path from the route, and the parameters follow in
    // the order given.
    EXPECT_EQ(targetUrl(ApiRoute::cancel, device,
                  UrlQuery {{QStringLiteral("sessionId"), QStringLiteral("abc")}})
                  .toString(),
        QStringLiteral("https://192.168.1.5:41284/velkor/remote/cancel?sessionId=abc"));
    EXPECT_EQ(targetUrl(ApiRoute::upload, device,
                  UrlQuery {{QStringLiteral("fileId"), QStringLiteral("f")},
                      {QStringLiteral("token"), QStringLiteral("t")}})
                  .toString(),
        QStringLiteral("https://192.168.1.5:41284/velkor/remote/upload?fileId=f&token=t"));
    // An empty query is not the same as none: passing UrlQuery {} leaves a bare "?" at the end,
    // while leaving the argument out gives no "?" at all.
    EXPECT_EQ(targetUrl(ApiRoute::upload, device, UrlQuery {}).toString(QUrl::FullyEncoded),
        QStringLiteral("https://192.168.1.5:41284/velkor/remote/upload?"));
    EXPECT_EQ(targetUrl(ApiRoute::upload, device).toString(),
        QStringLiteral("https://192.168.1.5:41284/velkor/remote/upload"));

    // A peer-chosen session id cannot smuggle in another parameter.
    const QUrl smuggled = targetUrl(ApiRoute::upload, device,
        UrlQuery {{QStringLiteral("sessionId"), QStringLiteral("x&token=evil")}});
    // The "&" and "=" inside the value must be percent-encoded, so the whole text comes back as
    // one value. Left raw, the address would parse as sessionId=x followed by token=evil.
    EXPECT_EQ(QUrlQuery(smuggled).queryItemValue(QStringLiteral("sessionId"), QUrl::FullyDecoded),
        QStringLiteral("x&token=evil"));
    EXPECT_FALSE(QUrlQuery(smuggled).hasQueryItem(QStringLiteral("token")));
}
