/*
 * Checks the JSON messages devices exchange: what survives encoding and decoding, which keys are
 * written as null or left out, and which wrong values are converted or refused. Pre-upload
 * requests and answers can be handled as a whole JSON tree or piece by piece through a text writer
 * and a parser, and the tests hold both ways to the same bytes and the same records. Round trips
 * go through encoded bytes, while tests about single keys stop at the JSON tree to inspect it. The
 * last test covers building a Device from a stored favourite or a register message.
 */
#include "core/json/jsonrecord.h"
#include "core/records/device.h"
#include "core/records/favoritedevice.h"
#include "core/records/filedto.h"
#include "core/records/notifydto.h"
#include "core/records/pairdto.h"
#include "core/records/preuploadrequestdto.h"
#include "core/records/preuploadresponsedto.h"
#include "core/records/registerdto.h"

#include <gtest/gtest.h>

using namespace parcelo;

namespace {

// Needs no set-up or shared members; it gives the tests below a common suite name, and TEST_F
// requires a class for that.
class WireRecords : public ::testing::Test
{
};

// Sets the optional fields too, so a test about a missing value clears just that one with reset.
RegisterDto sampleRegister()
{
    return RegisterDto {
        .alias = QStringLiteral("Laptop"),
        .deviceModel = QStringLiteral("macOS"),
        .deviceType = DeviceType::mac,
        .fingerprint = QStringLiteral("0123456789abcdef0123456789abcdef01234567"),
        .port = 41284,
        .version = QStringLiteral("F10"),
    };
}

// The type is always pdf, yet encoding takes the MIME type from the name. A caller that expects
// the type to survive a round trip must pass a name ending in .pdf or set a matching type.
FileDto sampleFile(const QString &id, const QString &name)
{
    return FileDto {.id = id, .fileName = name, .size = 48213, .fileType = FileType::pdf};
}

// Goes all the way to bytes and back, so text escaping and parsing are covered as well as the
// mapping between fields and keys.
template <typename R> R roundTrip(const R &record)
{
    return parseRecord<R>(encodeRecordBytes(record));
}

} // namespace

TEST_F(WireRecords, EveryWireRecordSurvivesARoundTrip)
{
    const RegisterDto reg = sampleRegister();
    EXPECT_EQ(roundTrip(reg), reg);
    // Leaves deviceModel, deviceType and port unset: a missing value has to come back as missing,
    // not as some default.
    EXPECT_EQ(roundTrip(RegisterDto {.alias = QStringLiteral("x"),
                  .fingerprint = QStringLiteral("f"),
                  .version = QStringLiteral("F10")}),
        (RegisterDto {.alias = QStringLiteral("x"),
            .fingerprint = QStringLiteral("f"),
            .version = QStringLiteral("F10")}));

    const PairDto pair {.info = reg, .pairId = QStringLiteral("9b1d2c3e4f5a11ef8000aabbccddeeff")};
    EXPECT_EQ(roundTrip(pair), pair);

    PreUploadRequestDto request {.pairId = QStringLiteral("p1")};
    // Inserts b before a, an order that sorting would reverse.
    request.files.insert(
        QStringLiteral("b"), sampleFile(QStringLiteral("b"), QStringLiteral("z.pdf")));
    request.files.insert(
        QStringLiteral("a"), sampleFile(QStringLiteral("a"), QStringLiteral("y.pdf")));
    request.passwordHash = QStringLiteral("5bc321d213e91c51bdc9f308e3206873acf1293f");
    request.overwriteFiles = false;
    const PreUploadRequestDto requestBack = roundTrip(request);
    EXPECT_EQ(requestBack, request);
    // The key order is compared separately, so the check of the order does not depend on whether
    // == looks at it.
    EXPECT_EQ(
        requestBack.files.keys(), (QList<QString> {QStringLiteral("b"), QStringLiteral("a")}));

    const PreUploadResponseDto response {.sessionId = QStringLiteral("s1"),
        .files = {{QStringLiteral("b"), QStringLiteral("t2")},
            {QStringLiteral("a"), QStringLiteral("t1")}}};
    EXPECT_EQ(roundTrip(response), response);
    EXPECT_EQ(roundTrip(response).files.keys(),
        (QList<QString> {QStringLiteral("b"), QStringLiteral("a")}));

    const NotifyDto notify {.pairId = QStringLiteral("p"), .code = 7, .text = QStringLiteral("hi")};
    EXPECT_EQ(roundTrip(notify), notify);

    FileDto file = sampleFile(QStringLiteral("f"), QStringLiteral("notes.txt"));
    // Matches the type to the name notes.txt. With the pdf from sampleFile the file would come
    // back as text and differ.
    file.fileType = FileType::text;
    file.hash = QStringLiteral("h");
    file.preview = QStringLiteral("hello");
    file.timestamp = 1741166430500;
    file.fingerprint = QStringLiteral("fp");
    file.alias = QStringLiteral("al");
    const FileDto fileBack = roundTrip(file);
    EXPECT_EQ(fileBack, file);
    // The equality of FileDto leaves out timestamp, fingerprint and alias, so the check above
    // would pass even if they were lost. They have to be compared one by one.
    EXPECT_EQ(fileBack.timestamp, file.timestamp);
    EXPECT_EQ(fileBack.fingerprint, file.fingerprint);
    EXPECT_EQ(fileBack.alias, file.alias);
}

TEST_F(WireRecords, GeneratedEncodingsWriteNullKeys)
{
    RegisterDto reg = sampleRegister();
    reg.deviceModel.reset();
    const Json json = reg.toJson();
    // Stops here if the key is missing, because the next line looks it up in a const tree, where
    // the key must exist.
    ASSERT_TRUE(json.contains("deviceModel"));
    EXPECT_TRUE(json["deviceModel"].is_null());

    // The sender always writes all four keys, the password key with three s.
    const Json request = PreUploadRequestDto {.pairId = QStringLiteral("p")}.toJson();
    std::vector<std::string> keys;
    for (const auto &[key, value] : request.items())
        keys.push_back(key);
    EXPECT_EQ(
        keys, (std::vector<std::string> {"pairId", "files", "passswordHash", "overwriteFiles"}));
    EXPECT_TRUE(request["passswordHash"].is_null());
    EXPECT_TRUE(request["overwriteFiles"].is_null());
}

TEST_F(WireRecords, DecodingDefaultsAndMisspelledPasswordKey)
{
    // The unknown key "extra" is ignored, and the optional keys that are absent leave their fields
    // unset.
    const RegisterDto noModel = RegisterDto::fromJson(
        Json {{"alias", "a"}, {"fingerprint", "f"}, {"version", "F10"}, {"extra", {1, 2}}});
    EXPECT_EQ(noModel.deviceModel, std::nullopt);
    EXPECT_EQ(noModel.deviceType, std::nullopt);
    EXPECT_EQ(noModel.port, std::nullopt);

    // A body that spells the key with two s carries no password.
    const PreUploadRequestDto twoS = PreUploadRequestDto::fromJson(
        Json {{"pairId", "p"}, {"files", Json::object()}, {"passwordHash", "abc"}});
    // The other spelling is treated like any unknown key: it raises no error, and its value is
    // dropped.
    EXPECT_EQ(twoS.passwordHash, std::nullopt);

    // The files key is required and must be an object. An empty list is not accepted as an empty
    // map, even though both hold nothing.
    EXPECT_THROW(PreUploadRequestDto::fromJson(Json {{"pairId", "p"}}), JsonDecodeError);
    EXPECT_THROW(PreUploadRequestDto::fromJson(Json {{"pairId", "p"}, {"files", Json::array()}}),
        JsonDecodeError);
}

// A sender writes the body file by file and a receiver reads it file by file: both must be
// what the whole tree gives, for every body a peer may send.
TEST_F(WireRecords, PreUploadBodyWrittenAndReadFileByFileAsAWhole)
{
    // The quote needs escaping and the ü is not ASCII, so the writer has to treat text exactly as
    // encodeJson does.
    PreUploadRequestDto request {.pairId = QString::fromUtf8("p\"ü")};
    FileDto text = sampleFile(QStringLiteral("t"), QStringLiteral("dir/notes.txt"));
    text.fileType = FileType::text;
    text.preview = QString::fromUtf8("line\n\"quoted\" ✓");
    text.timestamp = 1741166430500;
    // The map keys k2 and k1 differ from the file ids t and a, so mixing up the two would show.
    // They are also inserted against their sorted order.
    request.files.insert(QStringLiteral("k2"), text);
    request.files.insert(
        QStringLiteral("k1"), sampleFile(QStringLiteral("a"), QStringLiteral("y.pdf")));
    // Runs through both values unset, both set, and only the flag set. The last case uses false,
    // which must stay distinct from an unset flag.
    for (const auto &[hash, overwrite] : {std::pair<std::optional<QString>, std::optional<bool>> {},
             {QStringLiteral("5baa"), true}, {std::nullopt, false}}) {
        request.passwordHash = hash;
        request.overwriteFiles = overwrite;
        // The writer takes the pair id at the start, then one addFile call for each file, and the
        // password hash and overwrite flag at the end. finish is called on the moved writer, so
        // the writer is used up and a new one is made for each round.
        PreUploadRequestText writer(request.pairId);
        for (const auto &[key, file] : request.files)
            writer.addFile(key, file);
        const QByteArray written = std::move(writer).finish(hash, overwrite);
        // Compares bytes, so key order, spacing and escaping must agree with the whole-tree
        // encoding, not just the meaning.
        EXPECT_EQ(written, encodeJson(request.toJson()));
        EXPECT_EQ(PreUploadRequestDto::parse(written), request);
    }
    // With no addFile call, the writer must still produce the text of a request whose files map is
    // empty.
    PreUploadRequestText none(QStringLiteral("p"));
    EXPECT_EQ(std::move(none).finish(std::nullopt, std::nullopt),
        encodeJson(PreUploadRequestDto {.pairId = QStringLiteral("p")}.toJson()));

    // The rows name no expected outcome, because decoding the whole tree decides it in the loop
    // below. The first row is refused although it looks plain: file b has the text "2" as its
    // size. In the "nested" row the inner files key must not be taken for the outer one. The last
    // row lacks its closing brace.
    const char *bodies[] = {
        R"({"pairId":"p","files":{"a":{"id":"1","fileName":"x","size":1,"fileType":"image"},"b":{"id":"2","fileName":"y","size":"2"}}})",
        // a repeated key keeps its first place and takes the last value
        R"({"files":{"a":{"id":"1","fileName":"x","size":1},"b":{"id":"2","fileName":"y","size":2},"a":{"id":"3","fileName":"z","size":3}},"pairId":"p"})",
        // a repeated "files" replaces the earlier list
        R"({"pairId":"p","files":{"a":{"id":"1","fileName":"x","size":1}},"files":{"c":{"id":"3","fileName":"z","size":3,"extra":[1,{"d":[]}]}}})",
        R"({"pairId":"p","files":{},"overwriteFiles":1,"passswordHash":null})",
        R"({"pairId":"p","nested":{"files":{"a":5}},"files":{}})",
        // refused: no files, files not an object, a file that is no object or misses a field,
        // a later "files" that is no object, no object at all, a broken text
        R"({"pairId":"p"})",
        R"({"pairId":"p","files":[]})",
        R"({"pairId":"p","files":{"a":5}})",
        R"({"pairId":"p","files":{"a":null}})",
        R"({"pairId":"p","files":{"a":{"id":"1","size":1}}})",
        R"({"pairId":"p","files":{"a":{"id":"1","fileName":"x","size":1}},"files":null})",
        R"([{"pairId":"p","files":{}}])",
        R"({"pairId":"p","files":{"a":{"id":"1","fileName":"x","size":1}})",
    };
    for (const char *body : bodies) {
        // Adds the body to the message of any check that fails in this round.
        SCOPED_TRACE(body);
        // Stays empty when the whole-tree decoding refuses the body. Only JsonDecodeError is
        // caught, so any other exception fails the test.
        std::optional<PreUploadRequestDto> whole;
        try {
            whole = PreUploadRequestDto::fromJson(parseJson(body, QStringLiteral("body")));
        } catch (const JsonDecodeError &) {
        }
        if (whole) {
            const PreUploadRequestDto streamed = PreUploadRequestDto::parse(body);
            EXPECT_EQ(streamed, *whole);
            // Checks the order as well, which matters for the row with a repeated key: a stays
            // ahead of b although its last value comes after b in the text.
            EXPECT_EQ(streamed.files.keys(), whole->files.keys());
        } else {
            // A body refused as a whole must be refused here with the same exception, even when
            // the fault comes after files that were already read.
            EXPECT_THROW(PreUploadRequestDto::parse(body), JsonDecodeError);
        }
    }
}

TEST_F(WireRecords, PreUploadAnswerWrittenAndReadTokenByToken)
{
    // The quote in the session id and the ä in a file id test the escaping and encoding of both
    // kinds of text.
    const PreUploadResponseDto answer {.sessionId = QStringLiteral("s\"1"),
        .files = {{QStringLiteral("b"), QStringLiteral("t2")},
            {QString::fromUtf8("ä"), QStringLiteral("t1")}}};
    // Works like the request writer, except that finish takes no arguments: the session id given
    // at the start is all there is besides the tokens.
    PreUploadResponseText writer(answer.sessionId);
    for (const auto &[id, token] : answer.files)
        writer.addFile(id, token);
    const QByteArray written = std::move(writer).finish();
    EXPECT_EQ(written, encodeJson(answer.toJson()));
    EXPECT_EQ(PreUploadResponseDto::parse(written).files.keys(), answer.files.keys());
    EXPECT_EQ(PreUploadResponseDto::parse(written), answer);
    EXPECT_EQ(std::move(PreUploadResponseText(QStringLiteral("s"))).finish(),
        encodeJson(PreUploadResponseDto {.sessionId = QStringLiteral("s")}.toJson()));

    // Tokens as the map's decoding reads them: a number is text; null, a list or a missing
    // map is refused.
    EXPECT_EQ(PreUploadResponseDto::parse(R"({"sessionId":"s","files":{"a":5}})")
                  .files.value(QStringLiteral("a")),
        QStringLiteral("5"));
    // The last entry is valid JSON, but its top level is a string instead of an object.
    for (const char *refused : {R"({"sessionId":"s","files":{"a":null}})",
             R"({"sessionId":"s","files":{"a":[]}})", R"({"sessionId":"s"})", R"("text")"})
        EXPECT_THROW(PreUploadResponseDto::parse(refused), JsonDecodeError) << refused;
}

TEST_F(WireRecords, FileDtoMimeTypeOutAndFileTypeIn)
{
    // Each row gives a file name, the MIME type written for it, and the type read back from that.
    // The lookup lower-cases an extension, so "photo.JPG" gives image/jpeg. The way back can lose
    // information: "song.mp3" goes out as audio/mpeg and returns as other.
    const struct
    {
        const char *fileName;
        const char *mime;
        FileType decoded;
    } cases[] = {
        {"photo.JPG", "image/jpeg", FileType::image},
        {"notes.txt", "text/plain", FileType::text},
        {"song.mp3", "audio/mpeg", FileType::other}, // no rule for audio types
        {"clip.mp4", "video/mp4", FileType::video},
        {"doc.pdf", "application/pdf", FileType::pdf},
        {"app.apk", "application/vnd.android.package-archive", FileType::apk},
        {"archive.tar.gz", "application/gzip", FileType::other},
        {"README", "application/octet-stream", FileType::other},
        {"pdf", "application/pdf", FileType::pdf}, // no "." : the whole name is looked up
        {"PDF", "application/octet-stream", FileType::other}, // ... and not lower-cased
        {"trailing.", "application/octet-stream", FileType::other},
        {"dir/sub/x.png", "image/png", FileType::image},
    };
    for (const auto &c : cases) {
        // The type is image in every row, which shows that the MIME type comes from the name and
        // not from this field.
        const FileDto file {.id = QStringLiteral("i"),
            .fileName = QLatin1String(c.fileName),
            .size = 1,
            .fileType = FileType::image};
        const Json json = file.toJson();
        EXPECT_EQ(json["fileType"], c.mime) << c.fileName;
        EXPECT_EQ(FileDto::fromJson(json).fileType, c.decoded) << c.fileName;
    }

    // Senders may give a bare type name or a MIME type. Bare names must match exactly, so "video"
    // is recognised and "Video" is not. For text and image the part before the slash is enough,
    // even with an unknown subtype.
    const struct
    {
        const char *sent;
        FileType decoded;
    } received[] = {
        {"video", FileType::video},
        {"Video", FileType::other},
        {"apk", FileType::apk},
        {"text/html", FileType::text},
        {"image/x-unknown", FileType::image},
        {"application/zip", FileType::other},
    };
    for (const auto &c : received) {
        // The name "n" has no extension, so the type can only come from the fileType value.
        const Json json = {{"id", "i"}, {"fileName", "n"}, {"size", 1}, {"fileType", c.sent}};
        EXPECT_EQ(FileDto::fromJson(json).fileType, c.decoded) << c.sent;
    }
}

TEST_F(WireRecords, FileDtoLeavesEmptyOptionalKeysOut)
{
    const Json json = sampleFile(QStringLiteral("i"), QStringLiteral("a.pdf")).toJson();
    // Comparing the dumped text fixes the key order too. The unset hash, preview, timestamp,
    // fingerprint and alias do not appear at all, where RegisterDto would write null.
    EXPECT_EQ(
        json.dump(), R"({"id":"i","fileName":"a.pdf","size":48213,"fileType":"application/pdf"})");

    // Optional keys that are set follow the four fixed ones. The fingerprint lies between
    // timestamp and alias in the record, but it is unset and so still left out.
    FileDto withTime = sampleFile(QStringLiteral("i"), QStringLiteral("a.pdf"));
    withTime.timestamp = 5;
    withTime.alias = QStringLiteral("A");
    EXPECT_EQ(withTime.toJson().dump(),
        R"({"id":"i","fileName":"a.pdf","size":48213,"fileType":"application/pdf","timestamp":5,"alias":"A"})");
}

TEST_F(WireRecords, FileDtoDecodesStrictly)
{
    // The starting point for the rows below. It must decode, or their failures would prove nothing
    // about the key they change.
    const Json good = {{"id", "i"}, {"fileName", "n"}, {"size", 3}, {"fileType", "text/plain"}};
    EXPECT_NO_THROW(FileDto::fromJson(good));

    // Nothing is converted here, unlike in a stored favourite, where a port given as text is
    // accepted. A size of 3.0 is refused although it is a whole number, because it is not an
    // integer in JSON. Optional keys may be absent, but with the wrong kind of value they are
    // refused, not skipped.
    const struct
    {
        const char *key;
        Json value;
    } bad[] = {
        {"id", 5},
        {"fileName", true},
        {"size", "3"},
        {"size", 3.0},
        {"size", nullptr},
        {"fileType", nullptr},
        {"fileType", 1},
        {"timestamp", "5"},
        {"hash", 1},
        {"preview", Json::array()},
        {"fingerprint", false},
        {"alias", 2},
    };
    for (const auto &c : bad) {
        // Starts again from the good record, so each row has exactly one wrong value. The
        // assignment replaces a key that is present and adds one that is not.
        Json json = good;
        json[c.key] = c.value;
        EXPECT_THROW(FileDto::fromJson(json), JsonDecodeError) << c.key << " = " << c.value.dump();
    }
    EXPECT_THROW(FileDto::fromJson(Json::array()), JsonDecodeError);
}

TEST_F(WireRecords, FileDtoEqualityIgnoresTravellingMetadata)
{
    const FileDto a = sampleFile(QStringLiteral("i"), QStringLiteral("a.pdf"));
    FileDto b = a;
    // These three fields can differ while the files still count as equal.
    b.timestamp = 1;
    b.fingerprint = QStringLiteral("x");
    b.alias = QStringLiteral("y");
    EXPECT_EQ(a, b);
    // Equal values must have equal hashes, or hashed containers such as QSet and QHash would treat
    // them as different keys. A field left out of == must therefore be left out of qHash too.
    EXPECT_EQ(qHash(a), qHash(b));
    b.preview = QStringLiteral("p");
    EXPECT_NE(a, b);
    // Different files may in general share a hash. This check shows that the preview goes into it,
    // using one fixed pair of values.
    EXPECT_NE(qHash(a), qHash(b));
}

TEST_F(WireRecords, DeviceBuilders)
{
    FavoriteDevice favorite {.id = QStringLiteral("id"),
        .fingerprint = QStringLiteral("fp"),
        .ip = QStringLiteral("10.0.0.9"),
        .port = 41284,
        .alias = QStringLiteral("Laptop"),
        .deviceType = DeviceType::linux};
    EXPECT_EQ(
        Device::fromFavorite(favorite, QStringLiteral("10.0.0.2")).alias, QStringLiteral("Laptop"));
    // A name the user has set takes the place of the alias; while it is unset, the alias is used.
    favorite.editedAlias = QStringLiteral("Office");
    const Device fromFav = Device::fromFavorite(favorite, QStringLiteral("10.0.0.2"));
    // The address comes from the argument, and port, fingerprint and type come from the favourite.
    EXPECT_EQ(fromFav,
        (Device {.ip = QStringLiteral("10.0.0.2"),
            .port = 41284,
            .fingerprint = QStringLiteral("fp"),
            .alias = QStringLiteral("Office"),
            .deviceType = DeviceType::linux}));

    // A port from 1 to 65535 is taken as answered. A missing port, 0 and 65536 give way to the
    // fallback 53317, while 65535, the highest valid port, is kept.
    const struct
    {
        std::optional<int> answeredPort;
        int expected;
    } ports[] = {{41000, 41000}, {std::nullopt, 53317}, {0, 53317}, {65536, 53317}, {65535, 65535}};
    for (const auto &c : ports) {
        RegisterDto dto = sampleRegister();
        dto.port = c.answeredPort;
        EXPECT_EQ(Device::fromRegisterDto(dto, QStringLiteral("10.0.0.3"), 53317).port, c.expected);
    }
    // Without a device type the result is unknown, so a Device always has a type even when the
    // message does not.
    RegisterDto noType = sampleRegister();
    noType.deviceType.reset();
    const Device d = Device::fromRegisterDto(noType, QStringLiteral("10.0.0.3"), 1);
    EXPECT_EQ(d.deviceType, DeviceType::unknown);
    EXPECT_EQ(d.ip, QStringLiteral("10.0.0.3"));
}
