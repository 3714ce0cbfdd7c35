/*
 * Holds the status table that decides how the sender reacts to a pre-upload answer, and computes
 * the size limit for that answer.
 */
#include "transfer/send/preuploadanswer.h"

#include "net/http/peerhttpclientoptions.h"

namespace parcelo {

namespace {

using enum PreUploadOutcome;

// Every answer of the receiver's pre-upload route that the sender acts on by its status.
constexpr PreUploadAnswer kPreUploadAnswers[] = {
    {200, upload, std::nullopt},
    {204, nothingWanted, std::nullopt},
    {423, askPassword, TransferNoticeKind::uploadCanceled},
    {428, askOverwrite, TransferNoticeKind::uploadCanceled},
    {401, offerPairing, TransferNoticeKind::notPaired},
    {403, refused, TransferNoticeKind::uploadNotAllowed},
    {409, refused, TransferNoticeKind::busy},
};

} // namespace

qint64 preUploadAnswerLimit(qsizetype fileCount)
{
    // For 1000 files the limit is kMaxPeerAnswerBytes plus 256,000 bytes.
    return kMaxPeerAnswerBytes + qint64(fileCount) * kPreUploadAnswerBytesPerFile;
}

std::optional<PreUploadAnswer> preUploadAnswerFor(int status)
{
    for (const PreUploadAnswer &answer : kPreUploadAnswers) {
        if (answer.status == status)
            return answer;
    }
    // Empty also for a successful status without a row, so the caller must decide what that means.
    return std::nullopt;
}

} // namespace parcelo
