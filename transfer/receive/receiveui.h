#pragma once

#include <QString>
#include <optional>

namespace parcelo {

// What the receiving side asks of the screens. The UI implements it with the current
// language's texts and shows a notice only while its navigator is mounted; tests fake it.
class ReceiveUi
{
public:
    virtual ~ReceiveUi() = default;

    // "<device>: Upload started".
    virtual void showUploadStarted(const QString &deviceName) = 0;
    // "<alias>: Upload canceled" (the sender cancelled).
    virtual void showUploadCanceled(const QString &senderAlias) = 0;
    // "<alias>: Uploaded N files" (N above 0).
    virtual void showFilesReceived(const QString &senderAlias, int count) = 0;
    // Brings the window to the front unless it is visible, not minimised and focused.
    virtual void bringWindowForward() = 0;
};

// The send side as the cancel route sees it: a receiver telling this device, as sender,
// that it stopped.
class OutgoingSessions
{
public:
    virtual ~OutgoingSessions() = default;
    // Ends the send session whose receiver-side id is remoteSessionId when its target is
    // at remoteIp (and presented that target's certificate) and it is sending; false when
    // there is no such session.
    virtual bool cancelByReceiver(const QString &remoteSessionId, const QString &remoteIp,
        const std::optional<QString> &peerFingerprint)
        = 0;
};

} // namespace parcelo
