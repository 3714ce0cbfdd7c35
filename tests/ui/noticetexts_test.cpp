/*
 * Compares the English wording of transfer notices, received-file messages and password prompts
 * with fixed texts. Each notice is built twice, once from the catalogue and once by englishText,
 * and the two must agree once the direction marks are removed, so a change of wording has to be
 * made in both places.
 */
#include "ui/adapters/noticetexts.h"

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
        // The number after the name depends on the kind: a file count for uploads, a status code
        // for a failed pairing. A count of 1 adds no prefix, while 3 gives "(3) ".
        TransferNotice notice;
        // U+2068 and U+2069 isolate inserted text, so that a right-to-left name cannot reorder the
        // words around it.
        const char *text;
    } cases[] = {
        {{K::noFilesSelected}, "No files selected"},
        {{K::uploadCanceled}, "Upload canceled"},
        {{K::notPaired, box}, "\u2068Box\u2069: Devices are not paired"},
        {{K::offline, box}, "\u2068Box\u2069 is offline"},
        {{K::busy, box}, "\u2068Box\u2069: Busy with another request"},
        {{K::requestError, box, 0, QStringLiteral("[500] broken")}, "\u2068[500] broken\u2069"},
        {{K::uploadedTo, box, 1}, "Uploaded to \u2068Box\u2069"},
        {{K::uploadedTo, box, 3}, "(3) Uploaded to \u2068Box\u2069"},
        {{K::failedToUploadTo, box, 2}, "(2) Failed to upload to \u2068Box\u2069"},
        {{K::paired, box}, "Paired with \u2068Box\u2069"},
        {{K::pairingFailedStatus, box, 409}, "\u2068Box\u2069: Pairing failed with error #409"},
        {{K::deviceError, box, 0, QStringLiteral("Disk full")},
            "\u2068Box\u2069: \u2068Disk full\u2069"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(noticeText(c.notice, *texts), QString::fromUtf8(c.text)) << c.text;
        // The English texts are those the headless program logs (without the isolates).
        QString shown = noticeText(c.notice, *texts);
        shown.remove(QChar(0x2068)).remove(QChar(0x2069));
        EXPECT_EQ(shown, englishText(c.notice)) << c.text;
    }
    EXPECT_EQ(
        filesReceivedText(box, 1, *texts), QStringLiteral("\u2068Box\u2069: Uploaded 1 file"));
    EXPECT_EQ(
        filesReceivedText(box, 4, *texts), QStringLiteral("\u2068Box\u2069: Uploaded 4 files"));
    // The flag selects the first prompt; without it the text asks for another try and leaves out
    // the name.
    EXPECT_EQ(passwordPromptText(box, true, *texts), QStringLiteral("\u2068Box\u2069 is locked"));
    EXPECT_EQ(
        passwordPromptText(box, false, *texts), QStringLiteral("Incorrect password. Try again."));
}

} // namespace
