#pragma once

#include <QString>

namespace parcelo {

// The notices that pairing and sending show. The screens turn each kind into the current
// language's text; englishText() gives the English one for logs and headless runs.
enum class TransferNoticeKind {
    noFilesSelected, // info, with the add-files action
    uploadCanceled, // info: a prompt was dismissed
    notPaired, // error: "{device}: Devices are not paired"
    uploadNotAllowed, // error: "{device}: Upload is not allowed"
    busy, // error: "{device}: Busy with another request"
    offline, // error: "{device} is offline"
    requestError, // error: detail is the request's description
    canceledByReceiver, // info: "{device}: Upload canceled"
    uploadedTo, // info: "Uploaded to {device}" / "({count}) Uploaded to {device}"
    failedToUploadTo, // error: "Failed to upload to {device}" / "({count}) Failed ..."
    pairingRequestSent, // info: "Pairing request sent to {device}"
    paired, // info: "Paired with {device}"
    pairingDeclined, // error: "{device}: Pairing request declined"
    pairingWaiting, // info: "Waiting for user to approve your pairing request on {device}"
    pairingInvalidResponse, // error: "{device}: Pairing failed (invalid response)"
    pairingFailedStatus, // error: "{device}: Pairing failed with error #{count}"
    deviceError, // error: "{device}: {detail}"
};

struct TransferNotice
{
    TransferNoticeKind kind = TransferNoticeKind::requestError;
    QString device;
    int count = 0;
    QString detail; // peer or client text: shown as plain text

    bool isError() const;
    bool operator==(const TransferNotice &) const = default;
};

QString englishText(const TransferNotice &notice);

} // namespace parcelo
