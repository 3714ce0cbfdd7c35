#include "core/json/jsonrecord.h"
#include "core/records/preuploadrequestdto.h"

#include <gtest/gtest.h>

using namespace parcelo;

// Runs in its own process, so FileDto's codec starts out not entered, as before start-up.
TEST(CodecRegistry, FileDtoCodecMustBeEnteredBeforeUse)
{
    const Json body = {{"pairId", "p"},
        {"files",
            {{"f1",
                {{"id", "f1"}, {"fileName", "a.txt"}, {"size", 1}, {"fileType", "text/plain"}}}}}};
    EXPECT_FALSE(CodecRegistry::instance().contains(QStringLiteral("FileDto")));
    EXPECT_THROW(PreUploadRequestDto::fromJson(body), JsonDecodeError);
    PreUploadRequestDto request {.pairId = QStringLiteral("p")};
    request.files.insert(QStringLiteral("f1"), FileDto {.id = QStringLiteral("f1")});
    EXPECT_THROW(request.toJson(), JsonEncodeError);
    // A request without files never needs the FileDto codec.
    EXPECT_NO_THROW(PreUploadRequestDto {.pairId = QStringLiteral("p")}.toJson());

    registerFileDtoCodec();
    registerFileDtoCodec(); // entering twice keeps the first entry
    EXPECT_EQ(CodecRegistry::instance().recordNames().count(QStringLiteral("FileDto")), 1);
    EXPECT_EQ(PreUploadRequestDto::fromJson(body).files.value(QStringLiteral("f1")).fileType,
        FileType::text);
    EXPECT_NO_THROW(request.toJson());
}
