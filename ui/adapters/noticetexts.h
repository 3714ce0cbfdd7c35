#pragma once

#include "i18n/textcatalog.h"
#include "transfer/send/transfernotice.h"

namespace parcelo {

// A pairing or sending notice in a language. Peer texts (names, details) go in isolated,
// on one line and bounded (isolatePeerText); the snackbar shows them as plain text.
QString noticeText(const TransferNotice &notice, const TextCatalog &texts);

// The receiving side's notices.
QString uploadStartedText(const QString &deviceName, const TextCatalog &texts);
QString uploadCanceledByText(const QString &senderAlias, const TextCatalog &texts);
QString filesReceivedText(const QString &senderAlias, int count, const TextCatalog &texts);

// The sender's password prompt: "{device} is locked" the first time, then "Incorrect
// password. Try again.".
QString passwordPromptText(const QString &deviceName, bool firstPrompt, const TextCatalog &texts);

// The requester's confirmation sheet before a pairing request.
struct PairingConfirmTexts
{
    QString title, message, action;
};
PairingConfirmTexts pairingConfirmTexts(const QString &alias, const TextCatalog &texts);

} // namespace parcelo
