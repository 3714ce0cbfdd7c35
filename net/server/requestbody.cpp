#include "net/server/requestbody.h"

#include "core/async/endofpass.h"
#include "net/server/serverlimits.h"

#include <algorithm>
#include <utility>

namespace parcelo {

namespace {

// Bytes that wait this long in a block that is not full go to the reader anyway, so a
// slow sender's bytes still reach the file (and count as activity).
constexpr int kHandOffIntervalMs = 250;

const char *describe(RequestBodyError::Kind kind)
{
    switch (kind) {
    case RequestBodyError::Kind::TooLarge:
        return "Request body too large";
    case RequestBodyError::Kind::Aborted:
        return "Connection closed before the body ended";
    case RequestBodyError::Kind::TimedOut:
        return "Timed out waiting for the request body";
    case RequestBodyError::Kind::Malformed:
        return "Malformed request body";
    }
    return "Request body error";
}

} // namespace

RequestBodyError::RequestBodyError(Kind kind)
    : std::runtime_error(describe(kind))
    , m_kind(kind)
{
}

RequestBody::RequestBody(std::optional<quint64> declaredLength, QObject *parent)
    : QObject(parent)
    , m_declaredLength(declaredLength)
{
    m_handOffTimer.setSingleShot(true);
    connect(&m_handOffTimer, &QTimer::timeout, this, [this] {
        if (handOff(true))
            notifyChanged();
    });
}

RequestBody::~RequestBody()
{
    // A reader still waiting belongs to a task that is being torn down with its handler;
    // it must not be resumed from here.
    m_waiter = {};
}

RequestBody::ChangeAwaiter::~ChangeAwaiter()
{
    if (m_body && m_handle && m_body->m_waiter == m_handle)
        m_body->m_waiter = {};
}

void RequestBody::ChangeAwaiter::await_suspend(std::coroutine_handle<> handle) noexcept
{
    m_handle = handle;
    if (m_body)
        m_body->m_waiter = handle;
}

void RequestBody::notifyChanged()
{
    Q_EMIT changed();
    // The reader goes on from the event loop, not from inside the producer: the
    // connection finishes its own step (end of input, half-close) before the handler
    // answers. At the end of the loop's pass rather than by a queued call: no wake-up of
    // the loop for every block. A later wake that finds a newer waiter only makes it look
    // again.
    if (m_waiter)
        runAtEndOfPass(this, [this] {
            if (const auto waiter = std::exchange(m_waiter, {}))
                waiter.resume();
        });
}

bool RequestBody::wantsMoreData() const
{
    return !m_complete && !m_canceled && !m_error && m_filled < kBodyBlockBytes;
}

std::span<char> RequestBody::writableSpace()
{
    if (!wantsMoreData())
        return {};
    if (m_filling.size() != kBodyBlockBytes) {
        m_filling = std::exchange(m_spare, QByteArray());
        // Growing within the capacity a recycled block still has allocates nothing.
        m_filling.resize(kBodyBlockBytes);
    }
    return {m_filling.data() + m_filled, std::size_t(kBodyBlockBytes - m_filled)};
}

void RequestBody::commit(qint64 bytes)
{
    if (bytes <= 0 || m_complete || m_error)
        return;
    m_received += bytes;
    if (m_limit && m_received > *m_limit) {
        fail(RequestBodyError::Kind::TooLarge);
        return;
    }
    if (m_canceled)
        return;
    if (m_filled == 0) {
        m_sinceHandOff.start(); // the age of the oldest byte in the block
        armHandOff();
    }
    m_filled += bytes;
    if (handOff())
        notifyChanged();
}

void RequestBody::append(const QByteArray &bytes)
{
    qsizetype offset = 0;
    while (offset < bytes.size() && !m_complete && !m_error && !m_canceled) {
        const std::span<char> room = writableSpace();
        if (room.empty()) {
            // Nobody took the waiting block: keep the rest in a block of its own.
            m_filling.resize(m_filled);
            m_filling.append(bytes.constData() + offset, bytes.size() - offset);
            m_filled = m_filling.size();
            m_received += bytes.size() - offset;
            if (m_limit && m_received > *m_limit)
                fail(RequestBodyError::Kind::TooLarge);
            else if (handOff())
                notifyChanged();
            return;
        }
        const qsizetype n = std::min<qsizetype>(qsizetype(room.size()), bytes.size() - offset);
        std::copy_n(bytes.constData() + offset, n, room.data());
        offset += n;
        commit(n);
    }
}

// The hand-off timer starts only when bytes are still waiting at the end of the loop's
// pass: a small body has usually ended and gone to its reader by then, and a timer
// started and stopped for every request costs more than the rest of its hand-off.
void RequestBody::armHandOff()
{
    if (m_handOffArming)
        return;
    m_handOffArming = true;
    runAtEndOfPass(this, [this] {
        m_handOffArming = false;
        if (m_filled == 0 || m_handOffTimer.isActive() || !m_sinceHandOff.isValid())
            return;
        m_handOffTimer.start(
            int(std::max<qint64>(kHandOffIntervalMs - m_sinceHandOff.elapsed(), 0)));
    });
}

bool RequestBody::handOff(bool waited)
{
    if (m_filled == 0 || !m_ready.isEmpty())
        return false;
    const bool due = waited || m_filled >= kBodyBlockBytes || m_complete
        || (m_sinceHandOff.isValid() && m_sinceHandOff.elapsed() >= kHandOffIntervalMs);
    if (!due)
        return false;
    m_filling.resize(m_filled); // shrinking keeps the allocation: no copy
    m_ready = std::exchange(m_filling, QByteArray());
    m_filled = 0;
    m_handOffTimer.stop();
    return true;
}

void RequestBody::dropBlocks()
{
    m_ready = QByteArray();
    m_filling = QByteArray();
    m_spare = QByteArray();
    m_filled = 0;
    m_handOffTimer.stop();
}

void RequestBody::recycle(QByteArray block)
{
    if (m_spare.isNull() && !m_complete && !m_error && !m_canceled && block.isDetached()
        && block.capacity() >= kBodyBlockBytes)
        m_spare = std::move(block);
}

QCoro::Task<std::optional<QByteArray>> RequestBody::read()
{
    if (!m_readRequested) {
        m_readRequested = true;
        if (m_limit && m_declaredLength && *m_declaredLength > quint64(*m_limit))
            fail(RequestBodyError::Kind::TooLarge);
        Q_EMIT readRequested();
    }
    for (;;) {
        if (m_error)
            throw RequestBodyError(*m_error);
        if (m_canceled)
            throw RequestBodyError(RequestBodyError::Kind::Aborted);
        handOff(); // bytes that have waited long enough
        if (!m_ready.isEmpty()) {
            QByteArray block = std::exchange(m_ready, QByteArray());
            // A full block waiting behind it moves up at once, and the connection reads on.
            handOff();
            Q_EMIT consumed();
            co_return block;
        }
        if (m_complete)
            co_return std::nullopt;
        ChangeAwaiter change(this);
        co_await change;
    }
}

void RequestBody::cancel()
{
    if (m_canceled)
        return;
    m_canceled = true;
    dropBlocks();
    Q_EMIT consumed();
    notifyChanged();
}

void RequestBody::finish()
{
    if (m_complete || m_error)
        return;
    m_complete = true;
    handOff();
    notifyChanged();
}

void RequestBody::fail(RequestBodyError::Kind kind)
{
    if (m_error || m_complete)
        return;
    m_error = kind;
    dropBlocks();
    notifyChanged();
}

} // namespace parcelo
