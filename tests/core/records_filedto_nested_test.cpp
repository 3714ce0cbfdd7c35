#include "core/json/jsonrecord.h"
#include "core/records/preuploadrequestdto.h"

#include <gtest/gtest.h>

using namespace parcelo;

// Runs in its own process with no start-up step at all: FileDto, whose JSON form differs
// from the other records', decodes and encodes inside another record like any record.
TEST(FileDtoNested, DecodesAndEncodesInsideAnotherRecordWithoutAnySetUp)
{
    const Json body = {{"pairId", "p"},
        {"files",
            {{"f1",
                {{"id", "f1"}, {"fileName", "a.txt"}, {"size", 1}, {"fileType", "text/plain"}}}}}};
    const PreUploadRequestDto decoded = PreUploadRequestDto::fromJson(body);
    EXPECT_EQ(decoded.files.value(QStringLiteral("f1")).fileType, FileType::text);

    PreUploadRequestDto request {.pairId = QStringLiteral("p")};
    request.files.insert(QStringLiteral("f1"),
        FileDto {.id = QStringLiteral("f1"), .fileName = QStringLiteral("a.txt"), .size = 1});
    const Json encoded = request.toJson();
    // Its own rules hold inside the outer record: the MIME type from the name, unset keys
    // left out, a string size refused.
    EXPECT_EQ(encoded["files"]["f1"]["fileType"], "text/plain");
    EXPECT_FALSE(encoded["files"]["f1"].contains("hash"));
    Json stringSize = body;
    stringSize["files"]["f1"]["size"] = "1";
    EXPECT_THROW(PreUploadRequestDto::fromJson(stringSize), JsonDecodeError);
}
