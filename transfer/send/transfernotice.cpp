/*
 * Sorts transfer notices into information and errors, and renders each one as a single English
 * line. Both functions switch on the kind alone; the text then draws on the device, count or
 * detail, whichever that kind uses. Neither keeps state or changes the notice.
 */
#include "transfer/send/transfernotice.h"

namespace parcelo {

// Lists the informational kinds and lets the rest fall to the default, so a kind added to the enum
// counts as an error until it is named here.
bool TransferNotice::isError() const
{
    switch (kind) {
    case TransferNoticeKind::noFilesSelected:
    case TransferNoticeKind::uploadCanceled:
    case TransferNoticeKind::canceledByReceiver:
    case TransferNoticeKind::uploadedTo:
    case TransferNoticeKind::pairingRequestSent:
    case TransferNoticeKind::paired:
    case TransferNoticeKind::pairingWaiting:
        return false;
    default:
        return true;
    }
}

QString englishText(const TransferNotice &n)
{
    // Only the two upload results use this prefix: a count of 3 gives "(3) Uploaded to ...", 1
    // gives no prefix, and the field's default 0 gives "(0) ", so senders of those kinds must set
    // it.
    const QString counted
        = n.count == 1 ? QString() : u'(' + QString::number(n.count) + QStringLiteral(") ");
    switch (n.kind) {
    case TransferNoticeKind::noFilesSelected:
        return QStringLiteral("No files selected");
    case TransferNoticeKind::uploadCanceled:
        return QStringLiteral("Upload canceled");
    case TransferNoticeKind::notPaired:
        return n.device + QStringLiteral(": Devices are not paired");
    case TransferNoticeKind::uploadNotAllowed:
        return n.device + QStringLiteral(": Upload is not allowed");
    case TransferNoticeKind::busy:
        return n.device + QStringLiteral(": Busy with another request");
    case TransferNoticeKind::offline:
        return n.device + QStringLiteral(" is offline");
    case TransferNoticeKind::requestError:
        return n.detail;
    case TransferNoticeKind::canceledByReceiver:
        return n.device + QStringLiteral(": Upload canceled");
    case TransferNoticeKind::uploadedTo:
        return counted + QStringLiteral("Uploaded to ") + n.device;
    case TransferNoticeKind::failedToUploadTo:
        return counted + QStringLiteral("Failed to upload to ") + n.device;
    case TransferNoticeKind::pairingRequestSent:
        return QStringLiteral("Pairing request sent to ") + n.device;
    case TransferNoticeKind::paired:
        return QStringLiteral("Paired with ") + n.device;
    case TransferNoticeKind::pairingDeclined:
        return n.device + QStringLiteral(": Pairing request declined");
    case TransferNoticeKind::pairingWaiting:
        return QStringLiteral("Waiting for user to approve your pairing request on ") + n.device;
    case TransferNoticeKind::pairingInvalidResponse:
        return n.device + QStringLiteral(": Pairing failed (invalid response)");
    // Here the count carries the error number instead of a quantity: 403 ends the text in "error
    // #403".
    case TransferNoticeKind::pairingFailedStatus:
        return n.device + QStringLiteral(": Pairing failed with error #")
            + QString::number(n.count);
    case TransferNoticeKind::deviceError:
        return n.device + QStringLiteral(": ") + n.detail;
    }
    // Reached only by a value outside the enumerators handled above.
    return n.detail;
}

} // namespace parcelo
