#pragma once

#include "transfer/send/transfernotice.h"

#include <QtGlobal>
#include <optional>

namespace parcelo {

// What the sender does with the receiver's answer to its pre-upload request.
enum class PreUploadOutcome {
    upload, // the receiver granted a token per wanted file
    nothingWanted, // the receiver wants none of the files: the session ends finished
    askPassword, // a password or PIN is needed: ask the user and send again
    askOverwrite, // some names exist there: ask whether to overwrite and send again
    offerPairing, // the receiver does not know this device (any more): offer pairing
    refused, // the receiver will not take the files now
};

// One row of the answer table: the status, what follows, and the notice shown when the
// session ends there (for the two prompts: when the user dismisses them).
struct PreUploadAnswer
{
    int status;
    PreUploadOutcome outcome;
    std::optional<TransferNoticeKind> notice;
};

// The answer that grants files names each with its token, so it grows with the files asked
// for: a pair of ids of some tens of characters per file, with room for longer tokens and
// escapes. The bound follows the request; the receiver bounds the request itself.
inline constexpr qint64 kPreUploadAnswerBytesPerFile = 256;
qint64 preUploadAnswerLimit(qsizetype fileCount);

// The row of an answer's status; nothing for a status no row names (the session ends with
// the request's description).
std::optional<PreUploadAnswer> preUploadAnswerFor(int status);

} // namespace parcelo
