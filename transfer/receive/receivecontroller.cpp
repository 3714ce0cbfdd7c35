#include "transfer/receive/receivecontroller.h"

#include "core/async/rundetached.h"
#include "core/json/jsonparse.h"
#include "core/log/networklogservice.h"
#include "core/records/favoritedevice.h"
#include "core/records/notifydto.h"
#include "core/records/preuploadrequestdto.h"
#include "core/records/preuploadresponsedto.h"
#include "core/util/ids.h"
#include "net/server/ratelimiter.h"
#include "net/server/requesthelpers.h"
#include "net/server/servercontext.h"
#include "net/server/serverlimits.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/progress/transferprogressservice.h"
#include "transfer/receive/filesaver.h"
#include "transfer/receive/receivepaths.h"
#include "transfer/receive/receiveui.h"

#include <QPointer>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>
#include <QTimer>
#include <QtNumeric>
#include <algorithm>
#include <stdexcept>
#include <utility>

namespace parcelo {

namespace {

// The body as UTF-8 text, decoded from the charset its Content-Type names (UTF-8 when it
// names none). A UTF-8 body is only checked: the file list of a large session is megabytes,
// and turning it into UTF-16 and back cost as much as parsing it.
QByteArray utf8Body(const QByteArray &bytes, const QByteArray &contentType)
{
    QByteArray charset = QByteArrayLiteral("utf-8");
    for (const QByteArray &param : contentType.split(';')) {
        const QByteArray trimmed = param.trimmed();
        if (trimmed.toLower().startsWith("charset="))
            charset = trimmed.mid(8).trimmed().replace('"', QByteArray());
    }
    if (QStringConverter::encodingForName(charset.constData()) == QStringConverter::Utf8) {
        if (!bytes.isValidUtf8())
            throw std::runtime_error("Request body is not valid text in its charset");
        return bytes;
    }
    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        throw std::runtime_error("Request body has an unknown charset");
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw std::runtime_error("Request body is not valid text in its charset");
    return text.toUtf8();
}

QCoro::Task<QByteArray> readWholeBody(HttpRequestPtr request)
{
    QByteArray bytes;
    // Sized once when the length is declared (a large session's list is megabytes, and
    // growing by doubling would hold up to twice that); never past the route's limit.
    if (const std::optional<quint64> declared = request->body->declaredLength())
        bytes.reserve(qsizetype(std::min<quint64>(*declared, quint64(kMaxPreUploadBody))));
    // The route's own limit (kMaxPreUploadBody) makes read() throw TooLarge, which the
    // route table answers 413.
    std::optional<QByteArray> chunk; // assigned in the loop: see streamToFile
    for (;;) {
        chunk = co_await nextBodyChunk(request);
        if (!chunk)
            break;
        bytes += *chunk;
    }
    co_return bytes;
}

} // namespace

ReceiveController::ReceiveController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_clock(m_deps.clock ? *m_deps.clock : Clock::system())
    , m_logger(QStringLiteral("ReceiveController"))
{
}

ReceiveController::~ReceiveController() = default;

std::optional<ReceiveSessionState> ReceiveController::currentSession() const
{
    const std::optional<ServerState> state = m_deps.context->readState();
    return state ? state->session : std::nullopt;
}

void ReceiveController::storeSession(std::optional<ReceiveSessionState> session)
{
    // A stopped server stays stopped: nothing to store the session in.
    m_deps.context->updateState(
        [&](const std::optional<ServerState> &state) -> std::optional<ServerState> {
            if (!state)
                return state;
            ServerState next = *state;
            next.session = session;
            return next;
        });
}

void ReceiveController::addNetworkLog(const QString &line) const
{
    if (m_deps.networkLog)
        m_deps.networkLog->addLog(line);
}

std::optional<FavoriteDevice> ReceiveController::pairedDevice(const QString &pairId) const
{
    return m_deps.favorites ? m_deps.favorites->findById(pairId) : std::nullopt;
}

bool ReceiveController::isReceiving(const QString &sessionId) const
{
    // Asked for every block written: reads the state in place, copies nothing.
    const std::optional<ServerState> &state = m_deps.context->state();
    return state && state->session && state->session->sessionId == sessionId
        && state->session->status == SessionStatus::sending;
}

QCoro::Task<HttpResponse> ReceiveController::handlePreUpload(
    HttpRequestPtr request, ServerRouteInfo)
{
    if (m_deps.isDiscoverable && !m_deps.isDiscoverable())
        co_return jsonResponse(404, std::nullopt, QStringLiteral("Not available"));
    const QString ip = remoteIp(*request);
    if (!m_deps.context->preUploadLimiter().tryAcquire(ip))
        co_return jsonResponse(429, std::nullopt, QStringLiteral("Too many requests"));
    addNetworkLog(QStringLiteral("[TCP] Received /PRE-UPLOAD from ") + ip);

    QPointer<ReceiveController> self(this);
    QByteArray bytes = co_await readWholeBody(request);
    if (!self)
        throw std::runtime_error("Receive controller is gone");
    // Not caught: a body that is no text in its charset gets the route table's 500.
    bytes = utf8Body(bytes, request->header("content-type"));

    PreUploadRequestDto dto;
    try {
        // File by file: the tree of a large session's list would be several times its text.
        dto = PreUploadRequestDto::parse(std::exchange(bytes, {}));
        // A negative size is a file that could never be complete; sizes whose sum passes
        // what 64 bits hold could never all be stored and would wrap every total round.
        qint64 total = 0;
        for (const auto &[key, file] : dto.files) {
            if (file.size < 0)
                throw std::runtime_error("negative file size");
            if (qAddOverflow(total, file.size, &total))
                throw std::runtime_error("total size past 64 bits");
        }
    } catch (const std::exception &) {
        co_return jsonResponse(400, std::nullopt, QStringLiteral("Request body malformed"));
    }

    // The pairId names the sender; the certificate it connected with must be that
    // device's, so a leaked pairId alone admits nobody.
    const std::optional<FavoriteDevice> favorite = pairedDevice(dto.pairId);
    if (!favorite || !favorite->pairId
        || !presentedFingerprintMatches(request->peerCertificateFingerprint, favorite->fingerprint))
        co_return jsonResponse(401, std::nullopt, QStringLiteral("Unpaired devices"));
    if (!favorite->allowUpload)
        co_return jsonResponse(403, std::nullopt, QStringLiteral("No permission to upload"));
    if (dto.files.isEmpty())
        co_return jsonResponse(400, std::nullopt, QStringLiteral("No files selected"));

    const SettingsState settings = m_deps.settings ? m_deps.settings() : SettingsState {};
    if (settings.passwordHash && settings.passwordHash != dto.passwordHash) {
        co_return jsonResponse(423, std::nullopt,
            settings.passwordNum ? QStringLiteral("PIN required")
                                 : QStringLiteral("Password required"));
    }

    const QString destination = m_deps.destinationDirectory;
    QStringList names;
    names.reserve(dto.files.size());
    QStringList clashes;
    for (const auto &[key, file] : dto.files) {
        const QString name = sanitizeRelativePath(file.fileName);
        names.append(name);
        if (entryExists(destination + u'/' + name))
            clashes.append(name);
    }
    if (!clashes.isEmpty() && !dto.overwriteFiles && favorite->allowOverwrite)
        co_return jsonResponse(428, std::nullopt, clashes.join(u'\n'));

    ReceiveSessionState session;
    session.sessionId = newRandomId();
    session.status = SessionStatus::sending;
    session.sender = Device::fromFavorite(*favorite, ip);
    const QStringList newTokens = newRandomIds(dto.files.size());
    qsizetype index = 0;
    for (const auto &[key, file] : dto.files) {
        session.files.insert(file.id,
            ReceivingFile {file, FileStatus::queue, newTokens.at(index), names.at(index),
                std::nullopt, std::nullopt});
        ++index;
    }
    session.destinationDirectory = destination;
    session.overwriteFiles = dto.overwriteFiles.value_or(false) && favorite->allowOverwrite;
    dto = {}; // the session holds what it needs; the answer is built next

    enum class Start { accepted, busy, stopped };
    Start start = Start::stopped;
    {
        co_await m_queue.lock();
        SerialQueue::Releaser releaser(m_queue);
        if (!m_deps.context->readState())
            start = Start::stopped;
        else if (currentSession())
            start = Start::busy;
        else {
            storeSession(session);
            start = Start::accepted;
        }
    }
    if (!self)
        throw std::runtime_error("Receive controller is gone");
    if (start == Start::busy)
        co_return jsonResponse(409, std::nullopt, QStringLiteral("Blocked by another session"));
    if (start == Start::stopped) {
        // Tokens of a session that was never stored could not be used: say so at once.
        co_return jsonResponse(503, std::nullopt, QStringLiteral("Server is in invalid state"));
    }

    // The answer is written token by token, without a map or a tree of all of them.
    PreUploadResponseText answer(session.sessionId);
    QHash<QString, qint64> sizes;
    sizes.reserve(session.files.size());
    for (const auto &[id, file] : session.files) {
        if (file.token)
            answer.addFile(id, *file.token);
        sizes.insert(id, file.file.size);
    }
    touchSession(session.sessionId);
    if (m_deps.progress)
        m_deps.progress->setFileSizes(session.sessionId, sizes);

    QString line = QStringLiteral("[TCP] Confirming upload from ") + escapeForLog(favorite->alias)
        + QStringLiteral(", ") + ip + QStringLiteral(" of ");
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            line += QStringLiteral(", ");
        line += escapeForLog(names.at(i));
    }
    names = {};
    addNetworkLog(line);

    const QString deviceName = favorite->editedAlias.value_or(favorite->alias);
    QTimer::singleShot(0, this, [this, deviceName] {
        if (m_deps.ui)
            m_deps.ui->showUploadStarted(deviceName);
    });
    co_return HttpResponse::json(200, std::move(answer).finish());
}

QCoro::Task<HttpResponse> ReceiveController::handleNotify(HttpRequestPtr request, ServerRouteInfo)
{
    QPointer<ReceiveController> self(this);
    const std::optional<QString> text = co_await readSmallBody(request);
    if (!self)
        throw std::runtime_error("Receive controller is gone");
    if (!text)
        co_return jsonResponse(413, std::nullopt, QStringLiteral("Request body too large"));
    NotifyDto dto;
    try {
        const Json json = decodeJsonBody(*text);
        if (!json.is_object())
            throw std::runtime_error("not an object");
        dto = NotifyDto::fromJson(json);
    } catch (const std::exception &) {
        co_return jsonResponse(400, std::nullopt, QStringLiteral("Request body malformed"));
    }
    const QString ip = remoteIp(*request);
    addNetworkLog(QStringLiteral("[TCP] Received /NOTIFY:") + QString::number(dto.code)
        + QStringLiteral(" from ") + ip);
    const std::optional<FavoriteDevice> favorite = pairedDevice(dto.pairId);
    if (!favorite || !favorite->pairId
        || !presentedFingerprintMatches(request->peerCertificateFingerprint, favorite->fingerprint))
        co_return jsonResponse(401, std::nullopt, QStringLiteral("Unpaired devices"));
    co_return jsonResponse(200, std::nullopt, QStringLiteral("OK"));
}

void ReceiveController::touchSession(const QString &sessionId)
{
    m_watchedId = sessionId;
    m_lastActivity = m_clock.now();
    if (!m_inactivityCall)
        scheduleInactivityTick();
}

void ReceiveController::scheduleInactivityTick()
{
    m_inactivityCall = m_clock.schedule(kInactivityTick, [this] {
        scheduleInactivityTick();
        checkInactivity();
    });
}

void ReceiveController::stopInactivityWatch(const QString &sessionId)
{
    if (m_watchedId != sessionId)
        return;
    m_watchedId.reset();
    m_lastActivity.reset();
    m_inactivityCall.reset();
}

void ReceiveController::checkInactivity()
{
    const std::optional<ReceiveSessionState> session = currentSession();
    if (session && m_watchedId && m_lastActivity && session->sessionId == *m_watchedId) {
        if (m_clock.now() - *m_lastActivity < kInactivityLimit)
            return;
        addNetworkLog(QStringLiteral("[TCP] Receive session ") + session->sessionId
            + QStringLiteral(" timed out after inactivity"));
        runDetached(
            cancelByReceiver(), m_logger, QStringLiteral("Could not cancel an inactive session"));
        return;
    }
    m_inactivityCall.reset();
    m_watchedId.reset();
    m_lastActivity.reset();
}

} // namespace parcelo
