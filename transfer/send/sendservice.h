#pragma once

#include "core/async/clock.h"
#include "core/log/logger.h"
#include "core/records/crossfile.h"
#include "core/records/device.h"
#include "core/records/favoritedevice.h"
#include "core/records/sendsessionstate.h"
#include "core/records/settingsstate.h"
#include "core/state/statenotifier.h"
#include "net/http/peerrequest.h"
#include "transfer/receive/receiveui.h"
#include "transfer/send/transfernotice.h"
#include "transfer/send/transferprofile.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace parcelo {

class FavoriteDevicesService;
class NetworkLogService;
class SelectedFilesService;
class SendUi;
class TransferProgressService;

using SendSessionMap = std::shared_ptr<const QMap<QString, SendSessionState>>;

// Progress of one file upload is reported at most this often.
inline constexpr std::chrono::milliseconds kUploadProgressInterval {250};
// After a 401 the pairing offer follows the notice after this long.
inline constexpr std::chrono::seconds kRepairDelay {2};

// Every outgoing transfer: at most one session per target, negotiated with one pre-upload
// request (with the user's password and overwrite answers), then uploaded by a few
// parallel workers, one streamed request per file. Sessions live in the state by our own
// session id until they end.
class SendService : public QObject, public StateNotifier<SendSessionMap>, public OutgoingSessions
{
    Q_OBJECT
public:
    struct Dependencies
    {
        FavoriteDevicesService *favorites = nullptr;
        TransferProgressService *progress = nullptr;
        NetworkLogService *networkLog = nullptr;
        SelectedFilesService *selection = nullptr;
        SendUi *ui = nullptr; // none: no notices, prompts count as dismissed
        std::function<SettingsState()> settings;
        // Offers pairing with an unpaired target (with its confirmation step).
        std::function<QCoro::Task<>(Device)> requestPairing;
        // After a connection error: true when the device still answers.
        std::function<QCoro::Task<bool>(Device)> recheckDevice;
        PinPeerFn pinPeer;
        PeerRequestFn quickRequest; // cancel
        PeerRequestFn waitRequest; // pre-upload: waits for a person
        PeerRequestFn uploadRequest; // file bodies
        Clock *clock = nullptr; // dates and delays; the system clock when none
        bool thisIsDesktop = true;
    };

    explicit SendService(Dependencies dependencies, QObject *parent = nullptr);
    ~SendService() override;

    // The Send screen's tap on a device: the paired device of that fingerprint (if any)
    // and the current selection go to startSession.
    QCoro::Task<> sendToDevice(Device device);
    // Offers to cancel a running session with the target, offers pairing with an unpaired
    // one, or sends the selection. Completes when the session has ended. Never throws for
    // network failures.
    QCoro::Task<> startSession(
        std::optional<FavoriteDevice> favorite, QList<CrossFile> files, Device target);

    // The user's cancel: aborts what is in flight, tells the receiver, ends the session.
    void cancelSession(const QString &sessionId);
    // The receiver stopped the session; the workers end it at their next check.
    void onCanceledByReceiver(const QString &sessionId);
    void removeSession(const QString &sessionId);
    bool isSessionActive(const QString &sessionId) const;
    void logStats(const QString &sessionId, const QString &resultCode);

    // The peers of sessions that wait or send (lower case).
    QSet<QString> busyFingerprints() const;
    std::optional<SendSessionState> session(const QString &sessionId) const;

    // OutgoingSessions: the cancel route found no receive session for this id.
    bool cancelByReceiver(const QString &remoteSessionId, const QString &remoteIp,
        const std::optional<QString> &peerFingerprint) override;

    // One selected file as sent: a new file id; the text of a lone text file as preview.
    // Throws when that text is not valid UTF-8.
    static SendingFile toSendingFile(const CrossFile &file, bool withPreview);

private:
    struct UploadRun;
    struct UploadWindow;

    QCoro::Task<> negotiate(
        QString sessionId, std::optional<FavoriteDevice> favorite, QList<CrossFile> selection);
    QCoro::Task<> runUploads(QString sessionId, Device target, QList<CrossFile> selection);
    QCoro::Task<> uploadWorker(std::shared_ptr<UploadRun> run);
    // One upload of a worker's window: counts it out when it ends.
    QCoro::Task<> uploadInWindow(
        std::shared_ptr<UploadRun> run, SendingFile file, std::shared_ptr<UploadWindow> window);
    // True when the file failed. onSent: once its request has gone out.
    QCoro::Task<bool> uploadFile(
        std::shared_ptr<UploadRun> run, SendingFile file, std::function<void()> onSent);
    QCoro::Task<> postCancel(Device target, std::optional<QString> remoteSessionId);

    void updateSession(const QString &sessionId,
        const std::function<std::optional<SendSessionState>(const SendSessionState &)> &change);
    // Publishes a new map whose entry for the session is changed in place (the map's own
    // copy); nothing when the session is gone.
    void changeSession(
        const QString &sessionId, const std::function<void(SendSessionState &)> &change);
    // The session in the current state, not copied: valid until the state changes.
    const SendSessionState *findSession(const QString &sessionId) const;
    void setFile(const QString &sessionId, const SendingFile &file);
    void notify(
        TransferNoticeKind kind, const QString &device, int count = 0, const QString &detail = {});
    bool isViewPresent() const;
    void addNetworkLog(const QString &line) const;
    qint64 nowMs() const { return m_clock.wallMs(); }

    Dependencies m_deps;
    Clock &m_clock;
    Logger m_logger;
};

} // namespace parcelo
