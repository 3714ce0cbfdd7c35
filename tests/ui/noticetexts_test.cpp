#include "ui/shell/hosts/noticetexts.h"

#include <gtest/gtest.h>

using namespace parcelo;

namespace {

TEST(NoticeTextsTest, EveryNoticeInTheCurrentLanguage)
{
    CatalogueParts parts;
    const auto texts = TextCatalog::buildSync(parts, AppLocale::en);
    using K = TransferNoticeKind;
    const QString box = QStringLiteral("Box");
    const struct
    {
        TransferNotice notice;
        const char *text;
    } cases[] = {
        {{K::noFilesSelected}, "No files selected"},
        {{K::uploadCanceled}, "Upload canceled"},
        {{K::notPaired, box}, "Box: Devices are not paired"},
        {{K::offline, box}, "Box is offline"},
        {{K::busy, box}, "Box: Busy with another request"},
        {{K::requestError, box, 0, QStringLiteral("[500] broken")}, "[500] broken"},
        {{K::uploadedTo, box, 1}, "Uploaded to Box"},
        {{K::uploadedTo, box, 3}, "(3) Uploaded to Box"},
        {{K::failedToUploadTo, box, 2}, "(2) Failed to upload to Box"},
        {{K::paired, box}, "Paired with Box"},
        {{K::pairingFailedStatus, box, 409}, "Box: Pairing failed with error #409"},
        {{K::deviceError, box, 0, QStringLiteral("Disk full")}, "Box: Disk full"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(noticeText(c.notice, *texts), QString::fromUtf8(c.text)) << c.text;
        // The English texts are those the headless program logs.
        EXPECT_EQ(noticeText(c.notice, *texts), englishText(c.notice)) << c.text;
    }
    EXPECT_EQ(filesReceivedText(box, 1, *texts), QStringLiteral("Box: Uploaded 1 file"));
    EXPECT_EQ(filesReceivedText(box, 4, *texts), QStringLiteral("Box: Uploaded 4 files"));
    EXPECT_EQ(passwordPromptText(box, true, *texts), QStringLiteral("Box is locked"));
    EXPECT_EQ(
        passwordPromptText(box, false, *texts), QStringLiteral("Incorrect password. Try again."));
}

} // namespace
