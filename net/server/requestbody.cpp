#include "net/server/requestbody.h"

#include "net/server/serverlimits.h"

#include <utility>

namespace parcelo {

namespace {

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
    // answers. A later wake that finds a newer waiter only makes it look again.
    if (m_waiter)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (const auto waiter = std::exchange(m_waiter, {}))
                    waiter.resume();
            },
            Qt::QueuedConnection);
}

bool RequestBody::wantsMoreData() const
{
    return !m_complete && !m_canceled && !m_error && m_buffer.size() < kMaxBufferedBodyBytes;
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
        if (!m_buffer.isEmpty()) {
            QByteArray chunk;
            if (m_buffer.size() <= kMaxBodyChunkBytes) {
                chunk = std::exchange(m_buffer, QByteArray());
            } else {
                chunk = m_buffer.left(kMaxBodyChunkBytes);
                m_buffer.remove(0, kMaxBodyChunkBytes);
            }
            Q_EMIT consumed();
            co_return chunk;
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
    m_buffer.clear();
    Q_EMIT consumed();
    notifyChanged();
}

void RequestBody::append(const QByteArray &bytes)
{
    if (bytes.isEmpty() || m_complete || m_error)
        return;
    m_received += bytes.size();
    if (m_limit && m_received > *m_limit) {
        fail(RequestBodyError::Kind::TooLarge);
        return;
    }
    if (m_canceled)
        return;
    m_buffer += bytes;
    notifyChanged();
}

void RequestBody::finish()
{
    if (m_complete || m_error)
        return;
    m_complete = true;
    notifyChanged();
}

void RequestBody::fail(RequestBodyError::Kind kind)
{
    if (m_error || m_complete)
        return;
    m_error = kind;
    m_buffer.clear();
    notifyChanged();
}

} // namespace parcelo
