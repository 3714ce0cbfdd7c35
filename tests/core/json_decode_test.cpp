/*
 * Pins down how JSON from outside becomes typed fields and records, and which input is refused
 * with JsonDecodeError. The field tests push tables of Json values through decodeAs, which calls a
 * codec directly without parsing text. The later tests enter through fromJson, parseJson or
 * parseRecord, so that key paths, type tags, the nesting limit and number ranges take part as
 * well. The opposite direction is checked for dates, an enum and a whole record. The tests share
 * no changing state, just a constant root path.
 */
#include "core/json/isodatetime.h"
#include "core/json/jsonrecord.h"
#include "core/records/devicetype.h"
#include "core/records/filedto.h"
#include "core/records/filetype.h"
#include "core/records/historyentry.h"
#include "core/records/pairdto.h"
#include "core/records/preuploadrequestdto.h"
#include "core/records/registerdto.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace parcelo;

namespace {

const JsonPath kPath(QStringLiteral("Test"));

// Starting from a Json value instead of text lets a test pass in values that JSON text cannot
// express, such as NaN and infinity.
template <typename T> T decodeAs(const Json &value)
{
    return JsonCodec<T>::decode(value, kPath);
}

} // namespace

TEST(JsonDecode, TextFieldTakesAnyScalar)
{
    const struct
    {
        Json in;
        const char *expected;
    } cases[] = {
        {"abc", "abc"},
        {5, "5"},
        {-7, "-7"},
        {true, "true"},
        {false, "false"},
        {2.5, "2.5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeAs<QString>(c.in), QLatin1String(c.expected)) << c.in.dump();
    // Arrays and objects are refused for a text field; they are not turned into their JSON text.
    EXPECT_THROW(decodeAs<QString>(Json::array()), JsonDecodeError);
    EXPECT_THROW(decodeAs<QString>(Json::object()), JsonDecodeError);
}

TEST(JsonDecode, IntegerFieldConversions)
{
    // Fractions are cut towards zero, so -3.9 gives -3 and not -4. Text follows the same rule
    // after surrounding spaces are dropped: "41284.9" gives 41284 and " 12 " gives 12.
    const struct
    {
        Json in;
        qint64 expected;
    } ok[] = {
        {41284, 41284},
        {"41284", 41284},
        {41284.9, 41284},
        {-3.9, -3},
        {"41284.9", 41284},
        {" 12 ", 12},
        {"-5", -5},
        {Json(std::numeric_limits<qint64>::max()), std::numeric_limits<qint64>::max()},
    };
    for (const auto &c : ok)
        EXPECT_EQ(decodeAs<qint64>(c.in), c.expected) << c.in.dump();

    // The large and non-finite doubles have to be caught before any cast, because converting a
    // double outside the integer's range is undefined in C++. A boolean is refused here, although
    // a boolean field accepts numbers.
    const Json bad[] = {
        "abc",
        "",
        true,
        Json::array(),
        Json::object(),
        Json(std::numeric_limits<quint64>::max()), // past qint64
        1e300,
        std::nan(""),
        std::numeric_limits<double>::infinity(),
        "1e300",
    };
    for (const auto &in : bad)
        EXPECT_THROW(decodeAs<qint64>(in), JsonDecodeError) << in.dump();

    // A port field is an int: a value that fits qint64 but not int is refused, not wrapped.
    EXPECT_THROW(decodeAs<int>(Json(qint64(1) << 40)), JsonDecodeError);
    EXPECT_EQ(decodeAs<int>("41284"), 41284);
}

TEST(JsonDecode, BooleanFieldConversions)
{
    // Numbers count as true when they are not zero, so 0.5 is true even though it would be cut to
    // 0 as an integer. For text, the exact word "true" is needed: "TRUE" and "1" give false. An
    // array gives false too, where the integer and text fields would throw.
    const struct
    {
        Json in;
        bool expected;
    } cases[] = {
        {true, true},
        {false, false},
        {1, true},
        {0, false},
        {-2, true},
        {0.0, false},
        {0.5, true},
        {"true", true},
        {"TRUE", false},
        {"yes", false},
        {"1", false},
        {Json::array(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeAs<bool>(c.in), c.expected) << c.in.dump();
}

TEST(JsonDecode, EnumsFallBackOnUnknownValues)
{
    EXPECT_EQ(decodeAs<DeviceType>("thisDevice"), DeviceType::thisDevice);
    EXPECT_EQ(decodeAs<DeviceType>("mac"), DeviceType::mac);
    // A wrong kind of value falls back just as an unknown name does, so an unfamiliar device type
    // does not make decoding fail. Names are case-sensitive, which is why "Mac" is unknown while
    // "mac" is not.
    for (const Json &in : {Json("Mac"), Json("toaster"), Json(3), Json(true), Json::object()})
        EXPECT_EQ(decodeAs<DeviceType>(in), DeviceType::unknown) << in.dump();
    EXPECT_EQ(decodeAs<FileType>("pdf"), FileType::pdf);
    // The fallback belongs to each enum: FileType gives other where DeviceType gives unknown.
    EXPECT_EQ(decodeAs<FileType>("zip"), FileType::other);
    EXPECT_EQ(JsonCodec<DeviceType>::encode(DeviceType::thisDevice), Json("thisDevice"));
}

TEST(JsonDecode, DateTimeForms)
{
    // One instant written in several ways. With +01:00 an hour is taken off 06:06 to give 05:06
    // UTC; with -0030 half an hour is added to 04:36 to give the same.
    const QDateTime instant(QDate(2025, 3, 4), QTime(5, 6, 7, 123), Qt::UTC);
    const struct
    {
        const char *text;
        QDateTime expected;
    } zoned[] = {
        {"2025-03-04T05:06:07.123Z", instant},
        {"2025-03-04T05:06:07.123456Z", instant}, // digits past milliseconds dropped
        {"2025-03-04T06:06:07.123+01:00", instant},
        {"2025-03-04T04:36:07.123-0030", instant},
        {"20250304T050607.123Z", instant},
        {"2025-03-04 05:06:07.123z", instant},
    };
    for (const auto &c : zoned) {
        const QDateTime got = decodeAs<QDateTime>(c.text);
        EXPECT_EQ(got, c.expected) << c.text;
        // QDateTime compares instants, so the equality above would also hold for a result left in
        // another zone. The time spec needs its own check.
        EXPECT_EQ(got.timeSpec(), Qt::UTC) << c.text;
    }

    // Without a zone the text is local time.
    const QDateTime local = decodeAs<QDateTime>("2025-03-04T05:06:07");
    EXPECT_EQ(local.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(local, QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::LocalTime));
    EXPECT_EQ(decodeAs<QDateTime>("2025-03-04"),
        QDateTime(QDate(2025, 3, 4), QTime(0, 0), Qt::LocalTime));

    // Numbers are milliseconds since the epoch, bounded.
    EXPECT_EQ(decodeAs<QDateTime>(instant.toMSecsSinceEpoch()), instant);
    // The limit itself is accepted; the list below holds the first value past it.
    EXPECT_EQ(decodeAs<QDateTime>(kMaxEpochMillis).toMSecsSinceEpoch(), kMaxEpochMillis);

    // Dates that do not exist are refused and not rolled over, so "2025-02-30" does not become a
    // day in March. A five-digit year without a sign is refused, while the signed six-digit form
    // is the one written for such years.
    const Json bad[] = {"yesterday", "2025-13-01T00:00:00Z", "2025-02-30", "2025-03-04T25:00:00Z",
        "12345-01-01", Json(kMaxEpochMillis + 1), true, Json::array()};
    for (const auto &in : bad)
        EXPECT_THROW(decodeAs<QDateTime>(in), JsonDecodeError) << in.dump();
}

TEST(JsonDecode, DateTimeIsWrittenAsUtcWithMilliseconds)
{
    const struct
    {
        QDateTime in;
        const char *expected;
    } cases[] = {
        {QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 123), Qt::UTC), "2025-03-04T05:06:07.123Z"},
        // 10:20:30.5 at UTC+1 is 09:20:30.500 UTC.
        {QDateTime(QDate(2025, 3, 5), QTime(10, 20, 30, 500), Qt::OffsetFromUTC, 3600),
            "2025-03-05T09:20:30.500Z"},
        {QDateTime(QDate(12345, 1, 2), QTime(3, 4, 5), Qt::UTC), "+012345-01-02T03:04:05.000Z"},
        {QDateTime(QDate(-1, 1, 1), QTime(0, 0), Qt::UTC),
            "0000-01-01T00:00:00.000Z"}, // 1 BC is ISO year 0
    };
    for (const auto &c : cases) {
        EXPECT_EQ(toIsoUtcString(c.in), QLatin1String(c.expected));
        // Reading the written text back must give the same instant, so a change to the written
        // form has to be matched in the parser. This includes the signed year and year 0, which
        // QDate calls -1.
        EXPECT_EQ(parseIsoDateTime(QString::fromLatin1(c.expected)), c.in) << c.expected;
    }
}

TEST(JsonDecode, ErrorsNameTheRecordAndKeyPath)
{
    // The text "12" must be refused for size, although decodeAs<qint64> accepts such text. The
    // fault therefore sits two keys below the request's own level.
    const Json fileWithBadSize
        = {{"id", "f1"}, {"fileName", "a.txt"}, {"size", "12"}, {"fileType", "text/plain"}};
    // A path lists the keys from the outer record down to the bad value. A map entry adds its own
    // key, giving files, f1, size. When the record itself is not an object there is no key to name
    // and the path is empty.
    const struct
    {
        const char *label;
        std::function<void()> decode;
        const char *record;
        QStringList path;
    } cases[] = {
        {"missing required",
            [] {
                RegisterDto::fromJson(Json {{"alias", "x"}, {"version", "F10"}});
            },
            "RegisterDto", {QStringLiteral("fingerprint")}},
        {"null required",
            [] {
                RegisterDto::fromJson(
                    Json {{"alias", nullptr}, {"fingerprint", "f"}, {"version", "F10"}});
            },
            "RegisterDto", {QStringLiteral("alias")}},
        {"not an object", [] { RegisterDto::fromJson(Json::array()); }, "RegisterDto", {}},
        {"nested file",
            [&] {
                PreUploadRequestDto::fromJson(
                    Json {{"pairId", "p"}, {"files", {{"f1", fileWithBadSize}}}});
            },
            "PreUploadRequestDto",
            {QStringLiteral("files"), QStringLiteral("f1"), QStringLiteral("size")}},
        {"bad timestamp",
            [] {
                HistoryEntry::fromJson(Json {{"id", "1"}, {"fileName", "a"}, {"fileType", "pdf"},
                    {"fileSize", 1}, {"timestamp", "soon"}});
            },
            "HistoryEntry", {QStringLiteral("timestamp")}},
    };
    for (const auto &c : cases) {
        try {
            c.decode();
            // Reached when decode did not throw. ADD_FAILURE records this without leaving the
            // test, so the remaining cases still run.
            ADD_FAILURE() << c.label << ": no error";
        } catch (const JsonDecodeError &e) {
            // The name is that of the record on which decoding began: a fault inside a nested file
            // is reported under PreUploadRequestDto, and the path says where it lies.
            EXPECT_EQ(e.recordName(), QLatin1String(c.record)) << c.label;
            EXPECT_EQ(e.keyPath(), c.path) << c.label;
            EXPECT_TRUE(e.message().contains(QLatin1String(c.record))) << c.label;
            for (const QString &key : c.path)
                EXPECT_TRUE(e.message().contains(key)) << c.label << ": " << e.what();
        }
    }
}

TEST(JsonDecode, NestedTypeTagMustNameTheExpectedRecord)
{
    const Json info = {{"alias", "a"}, {"fingerprint", "f"}, {"version", "F10"}};
    Json tagged = info;
    tagged["__type"] = "RegisterDto";
    Json wrong = info;
    wrong["__type"] = "HistoryEntry";

    // The tag is compared with the type the info field expects, here RegisterDto, so a record of
    // another type is refused even though its keys would fit.
    EXPECT_NO_THROW(PairDto::fromJson(Json {{"info", tagged}, {"pairId", "p"}}));
    EXPECT_THROW(PairDto::fromJson(Json {{"info", wrong}, {"pairId", "p"}}), JsonDecodeError);
    // At the top level the tag is just an unknown key.
    EXPECT_NO_THROW(RegisterDto::fromJson(wrong));
}

TEST(JsonParse, OutsideInputFailsWithDecodeErrors)
{
    const QByteArray deep
        = QByteArray(kMaxJsonNestingDepth + 1, '[') + QByteArray(kMaxJsonNestingDepth + 1, ']');
    // A million unclosed brackets: a parser that recursed for each of them could exhaust the
    // stack, so this must end in an exception and not a crash.
    const QByteArray veryDeep = QByteArray(1'000'000, '[');
    // The faults arise at different stages, such as depth, text encoding, number range, syntax and
    // record shape, yet one exception type covers them, so a caller needs a single handler. The
    // last input is valid JSON and fails because a record needs an object.
    const QByteArray inputs[] = {
        deep,
        veryDeep,
        QByteArrayLiteral(
            "{\"alias\": \"\xff\xfe\", \"fingerprint\": \"f\", \"version\": \"F10\"}"), // not UTF-8
        QByteArrayLiteral(
            "{\"alias\": \"\xc0\xaf\", \"fingerprint\": \"f\", \"version\": \"F10\"}"), // overlong
        QByteArrayLiteral("{\"port\": 1e999}"),
        QByteArrayLiteral("{\"port\": NaN}"),
        QByteArrayLiteral("{\"port\": Infinity}"),
        QByteArrayLiteral("{\"alias\": \"x\""),
        QByteArrayLiteral(""),
        QByteArrayLiteral("\"just text\""),
    };
    for (const QByteArray &bytes : inputs)
        EXPECT_THROW(parseRecord<RegisterDto>(bytes), JsonDecodeError)
            << bytes.left(60).toStdString();

    // Brackets inside strings do not count towards the depth.
    const QByteArray bracketsInText = "{\"alias\": \"" + QByteArray(500, '[')
        + "\", \"fingerprint\": \"f\", \"version\": \"F10\"}";
    EXPECT_EQ(parseRecord<RegisterDto>(bracketsInText).alias.size(), 500);

    // Exactly at the limit is still fine.
    const QByteArray atLimit
        = QByteArray(kMaxJsonNestingDepth, '[') + QByteArray(kMaxJsonNestingDepth, ']');
    EXPECT_NO_THROW(parseJson(atLimit, QStringLiteral("Test")));
}

// The parser keeps its own index for large objects; whatever it builds must be what the
// library's parser builds: key order, a repeated key in its first place with its last value,
// nested values and every scalar kind.
TEST(JsonParse, BuildsTheSameValueAsTheLibraryParser)
{
    QByteArray large = "{";
    // The keys wrap at 30, so the values 30 to 39 repeat k0 to k9. For example, k0 is first
    // written as 0 and must end as 30, still in first place, while k10 keeps 10.
    for (int i = 0; i < 40; ++i)
        large += "\"k" + QByteArray::number(i % 30) + "\":" + QByteArray::number(i) + ",";
    large += "\"nested\":{\"a\":1,\"a\":[true,null,{\"b\":\"\\u00e9\"}]}}";
    // 18446744073709551615 is the largest quint64 and -9223372036854775808 the smallest qint64, so
    // each fits just one of the two integer types and must not slip into a double.
    const QByteArray documents[] = {
        large,
        "{\"z\":1,\"a\":2,\"z\":3}",
        "[{\"x\":-1.5e3,\"y\":18446744073709551615,\"w\":-9223372036854775808},[],{}]",
        "\"text\"",
        "7",
    };
    for (const QByteArray &document : documents) {
        // Comparing the dumped text makes key order and the written form of numbers count, not
        // just equal values.
        EXPECT_EQ(parseJson(document, QStringLiteral("Test")).dump(),
            Json::parse(document.toStdString()).dump())
            << document.left(80).toStdString();
    }
}

TEST(JsonParse, HugeNumbersInFieldsAreErrorsNotWrapped)
{
    // Parsed fine as JSON, refused by the field conversion.
    const QByteArray body = "{\"alias\": \"a\", \"fingerprint\": \"f\", \"version\": \"F10\", "
                            "\"port\": 99999999999999999999}";
    // The value is above the largest 64-bit integer, 18446744073709551615, so it can arrive only
    // as a double, and the port's range check has to stop it.
    EXPECT_THROW(parseRecord<RegisterDto>(body), JsonDecodeError);
}

TEST(JsonEncode, CompactWithKeysInFieldOrder)
{
    // The fields left unset here must be written as null and not omitted. The comparison is of
    // bytes, so added spaces or a different key order would fail it.
    const RegisterDto dto {.alias = QStringLiteral("Zed"),
        .fingerprint = QStringLiteral("ab"),
        .version = QStringLiteral("F10")};
    EXPECT_EQ(encodeRecordBytes(dto),
        QByteArrayLiteral("{\"alias\":\"Zed\",\"deviceModel\":null,\"deviceType\":null,"
                          "\"fingerprint\":\"ab\",\"port\":null,\"version\":\"F10\"}"));
}
