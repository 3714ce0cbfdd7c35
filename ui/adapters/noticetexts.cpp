/*
 * Builds the user-visible sentences for transfer and pairing events from a text catalogue and the
 * values of the event. Names and details that come from another device pass through
 * isolatePeerText before they are placed in a sentence, and new texts must keep to that. The
 * functions hold no state: the caller passes the catalogue each time, so the result is in that
 * catalogue's language.
 */
#include "ui/adapters/noticetexts.h"

#include "ui/shell/text/peertext.h"

namespace parcelo {

// Picks the catalogue entry by kind. What detail and count mean depends on the kind: count is a
// number of items for the upload results but a status code for pairingFailedStatus.
QString noticeText(const TransferNotice &n, const TextCatalog &texts)
{
    const TextArg device(u"device", isolatePeerText(n.device));
    // A count of one reads as the plain notice; more carry "(count) " in front.
    const bool counted = n.count != 1;
    switch (n.kind) {
    case TransferNoticeKind::noFilesSelected:
        return texts.errors().noFilesSelected();
    case TransferNoticeKind::uploadCanceled:
        return texts.notices().uploadCanceled();
    case TransferNoticeKind::notPaired:
        return texts.format(u"errors.notPaired", {device});
    case TransferNoticeKind::uploadNotAllowed:
        return texts.format(u"errors.uploadNotAllowed", {device});
    case TransferNoticeKind::busy:
        return texts.format(u"errors.busy", {device});
    case TransferNoticeKind::offline:
        return texts.format(u"errors.deviceOffline", {device});
    case TransferNoticeKind::requestError:
        // The receiver's answer may be in it, word for word.
        return isolatePeerText(n.detail);
    case TransferNoticeKind::canceledByReceiver:
        return texts.format(u"notices.uploadCanceledBy", {device});
    // With count 1 the plain entry is used; with count 3 the "Count" entry is used and receives
    // count = 3.
    case TransferNoticeKind::uploadedTo:
        return counted ? texts.format(u"notices.uploadedToCount", {device, {u"count", n.count}})
                       : texts.format(u"notices.uploadedTo", {device});
    case TransferNoticeKind::failedToUploadTo:
        return counted ? texts.format(u"notices.uploadFailedCount", {device, {u"count", n.count}})
                       : texts.format(u"notices.uploadFailed", {device});
    case TransferNoticeKind::pairingRequestSent:
        return texts.format(u"notices.pairingRequestSent", {device});
    case TransferNoticeKind::paired:
        return texts.format(u"notices.pairedWith", {device});
    case TransferNoticeKind::pairingDeclined:
        return texts.format(u"errors.pairingDeclined", {device});
    case TransferNoticeKind::pairingWaiting:
        return texts.format(u"notices.waitingForApproval", {device});
    case TransferNoticeKind::pairingInvalidResponse:
        return texts.format(u"errors.pairingInvalidResponse", {device});
    // Here count holds the code: a count of 403 is passed on as code = 403, and the one-or-many
    // choice above plays no part.
    case TransferNoticeKind::pairingFailedStatus:
        return texts.format(u"errors.pairingFailedCode", {device, {u"code", n.count}});
    // Joined without the catalogue, as "name: detail". The two parts are isolated separately so
    // that neither can affect how the other is laid out.
    case TransferNoticeKind::deviceError:
        return isolatePeerText(n.device) + QStringLiteral(": ") + isolatePeerText(n.detail);
    }
    // Reached only for a value outside the cases above. The switch has no default, which lets
    // compilers warn when a new kind is left out.
    return isolatePeerText(n.detail);
}

QString uploadStartedText(const QString &deviceName, const TextCatalog &texts)
{
    return texts.format(u"notices.uploadStarted", {{u"device", isolatePeerText(deviceName)}});
}

// Shares its entry with the canceledByReceiver notice; here the device named is the sender.
QString uploadCanceledByText(const QString &senderAlias, const TextCatalog &texts)
{
    return texts.format(u"notices.uploadCanceledBy", {{u"device", isolatePeerText(senderAlias)}});
}

// The count is passed twice: once to choose the plural form, once as the argument n for the text.
// With 5 files both are 5.
QString filesReceivedText(const QString &senderAlias, int count, const TextCatalog &texts)
{
    return texts.plural(u"notices.receivedCount", count,
        {{u"device", isolatePeerText(senderAlias)}, {u"n", count}});
}

// The device name is used for the first prompt only; the repeat text takes no arguments.
QString passwordPromptText(const QString &deviceName, bool firstPrompt, const TextCatalog &texts)
{
    return firstPrompt
        ? texts.format(u"password.deviceLocked", {{u"device", isolatePeerText(deviceName)}})
        : texts.text(u"password.incorrect");
}

PairingConfirmTexts pairingConfirmTexts(const QString &alias, const TextCatalog &texts)
{
    // The order must match the struct's fields: title, message, action. Only the title contains
    // the peer's name.
    return {texts.format(u"pairingRequest.title", {{u"device", isolatePeerText(alias)}}),
        texts.text(u"pairingRequest.message"), texts.text(u"pairingRequest.confirm")};
}

} // namespace parcelo
