#pragma once

#include "core/async/clock.h"
#include "core/async/serialqueue.h"
#include "core/log/logger.h"
#include "core/records/receivesessionstate.h"
#include "core/records/settingsstate.h"
#include "core/security/fingerprint.h"
#include "net/http/peerrequest.h"
#include "net/server/receiveroutehandler.h"
#include "transfer/history/historyentryinput.h"
#include "transfer/receive/receivefiletally.h"
#include "transfer/receive/routeerror.h"
#include "transfer/receive/targetfolder.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <optional>
#include <variant>

namespace parcelo {

class FavoriteDevicesService;
class NetworkLogService;
class OutgoingSessions;
class ReceiveHistoryService;
class ReceiveUi;
class ServerContext;
class TargetFolder;
class TransferProgressService;
struct FavoriteDevice;

// The inactivity watch looks this often...
inline constexpr std::chrono::seconds kInactivityTick {30};
// ...and cancels a session idle for this long.
inline constexpr std::chrono::seconds kInactivityLimit {120};
// Temporary files of uploads still closing at a session's end are swept again after this.
inline constexpr std::chrono::seconds kSecondSweepDelay {2};

// An upload admitted by validation: where its file goes.
struct UploadTarget
{
    QString sessionId;
    ReceivingFile file; // as before this upload
    QString destinationDirectory;
    QString targetPath;
    bool overwrite = false;
    Device sender;
    // targetPath's folder, reached from the receive folder and held open.
    std::shared_ptr<TargetFolder> folder;
};

struct ReceiveSessionResult
{
    ReceiveSessionState session;
    QString resultCode; // "finished" or "finished-with-errors"
    int finishedCount = 0;
    QString senderAlias;
};

struct FileUpdateResult
{
    std::optional<RouteError> error;
    std::optional<ReceiveSessionResult> finished;
};

struct SenderCancelResult
{
    bool handled = false;
    std::optional<RouteError> error;
    std::optional<ReceiveSessionState> session;
};

// The receiving side of the peer protocol: holds the one incoming session in the server
// state and answers pre-upload, upload, cancel and notify. Every change of the session
// runs as a step of one serial queue. Created once and kept across server restarts.
class ReceiveController : public QObject, public ReceiveRouteHandler
{
    Q_OBJECT
public:
    struct Dependencies
    {
        ServerContext *context = nullptr;
        FavoriteDevicesService *favorites = nullptr;
        ReceiveHistoryService *history = nullptr;
        TransferProgressService *progress = nullptr;
        NetworkLogService *networkLog = nullptr;
        ReceiveUi *ui = nullptr; // none: no notices
        OutgoingSessions *outgoing = nullptr; // none: no send sessions to cancel
        std::function<bool()> isDiscoverable; // none: discoverable
        std::function<SettingsState()> settings; // passwordHash, passwordNum
        QString destinationDirectory; // the receive folder
        // The receiver's cancel to the sender goes out on these, unawaited; none: not sent.
        PinPeerFn pinPeer;
        PeerRequestFn quickRequest;
        Clock *clock = nullptr; // dates and inactivity; the system clock when none
    };

    explicit ReceiveController(Dependencies dependencies, QObject *parent = nullptr);
    ~ReceiveController() override;

    QCoro::Task<HttpResponse> handlePreUpload(
        HttpRequestPtr request, ServerRouteInfo server) override;
    QCoro::Task<HttpResponse> handleUpload(HttpRequestPtr request, ServerRouteInfo server) override;
    QCoro::Task<HttpResponse> handleCancel(HttpRequestPtr request, ServerRouteInfo server) override;
    QCoro::Task<HttpResponse> handleNotify(HttpRequestPtr request, ServerRouteInfo server) override;
    QCoro::Task<> dismissSession() override;
    // Before the first start only: sweeps what a killed process left of its uploads.
    QCoro::Task<> prepareToServe() override;

    bool isReceiving(const QString &sessionId) const;
    void touchSession(const QString &sessionId);
    void stopInactivityWatch(const QString &sessionId);
    // One tick of the inactivity watch.
    void checkInactivity();
    bool isWatching() const { return m_inactivityCall != nullptr; }

    // Cancels the incoming session from this side; the ended session or nothing.
    QCoro::Task<std::optional<ReceiveSessionState>> cancelByReceiver();
    // The Inbox's cancel: ends the session and tells the sender without waiting.
    QCoro::Task<> cancelAndNotifySender();
    QCoro::Task<std::optional<ReceiveSessionState>> endSession(std::optional<QString> sessionId);
    QCoro::Task<SenderCancelResult> cancelBySender(
        QString remoteIp, std::optional<QString> sessionId, std::optional<QString> peerFingerprint);

    void logStats(const ReceiveSessionState &session, const QString &resultCode);
    void sweepTempUploads(const ReceiveSessionState &session);

private:
    std::optional<ReceiveSessionState> currentSession() const;
    void storeSession(std::optional<ReceiveSessionState> session);
    void addNetworkLog(const QString &line) const;
    qint64 nowMs() const { return m_clock.wallMs(); }
    void scheduleInactivityTick();
    std::optional<FavoriteDevice> pairedDevice(const QString &pairId) const;

    std::variant<RouteError, UploadTarget> validateUpload(
        const std::optional<ReceiveSessionState> &session, const QString &fileId,
        const QString &remoteIp, const std::optional<QString> &peerFingerprint,
        const QString &sessionId, const QString &token);
    FileUpdateResult updateFile(ReceiveSessionState session, const QString &fileId,
        FileStatus status, std::optional<QString> path, std::optional<QString> errorMessage);
    std::optional<HistoryEntryInput> historyInput(const UploadTarget &target) const;
    QCoro::Task<> onUploadDone(std::optional<ReceiveSessionResult> result);
    QCoro::Task<> commonEnd(ReceiveSessionState session);
    QCoro::Task<> flushHistory();
    void scheduleTempSweep(const ReceiveSessionState &session);
    void trackTempFile(const QString &sessionId, const QString &path);
    void untrackTempFile(const QString &sessionId, const QString &path);

    Dependencies m_deps;
    Clock &m_clock;
    Logger m_logger;
    // Every change of the incoming session runs as a step of this queue: a coroutine takes
    // it with `co_await m_queue.lock()` and a SerialQueue::Releaser, does its synchronous
    // step on the current session and releases it at the end of the scope (also when the
    // step throws). Steps run one after another in the order they asked. (Steps are written
    // inline, not as lambdas handed to a runner: g++ 12 mis-counts the copies of objects
    // captured by lambdas inside co_await expressions.)
    SerialQueue m_queue;
    std::unique_ptr<ScheduledCall> m_inactivityCall;
    std::optional<QString> m_watchedId;
    std::optional<Clock::TimePoint> m_lastActivity;
    // Temporary upload files per session id, so an end finds them even when their file
    // failed and lost its path.
    QHash<QString, QSet<QString>> m_tempFiles;
    // Reserved paths and open/finished/failed counts of the incoming session's files.
    ReceiveFileTally m_tally;
    // The incoming session's receive folder, opened once for the session.
    std::optional<ReceiveFolders> m_folders;
    QString m_foldersSessionId;
    bool m_leftoversSwept = false;
};

} // namespace parcelo
