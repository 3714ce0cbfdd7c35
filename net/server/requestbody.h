#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <optional>
#include <stdexcept>

namespace parcelo {

// Why a request body could not be delivered to its handler.
class RequestBodyError : public std::runtime_error
{
public:
    enum class Kind { TooLarge, Aborted, TimedOut, Malformed };
    explicit RequestBodyError(Kind kind);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The body of one request as a stream. The connection appends bytes as they arrive and
// stops reading the socket while kMaxBufferedBodyBytes wait here unread, so a slow
// handler slows the sender down instead of filling memory.
class RequestBody : public QObject
{
    Q_OBJECT
public:
    explicit RequestBody(
        std::optional<quint64> declaredLength = std::nullopt, QObject *parent = nullptr);
    ~RequestBody() override;

    // The Content-Length the request declared; absent for chunked bodies.
    std::optional<quint64> declaredLength() const { return m_declaredLength; }

    // The largest body the route accepts; reading past it fails with TooLarge. A declared
    // length above it fails at the first read, before any byte is taken.
    void setLimit(std::optional<qint64> limit) { m_limit = limit; }
    std::optional<qint64> limit() const { return m_limit; }

    // The next bytes of the body, or nothing at its end. Throws RequestBodyError when the
    // body is too large for its route, the connection broke or the sender stalled.
    QCoro::Task<std::optional<QByteArray>> read();

    // The reader gives up: buffered and later bytes are dropped, and the connection
    // closes after the answer instead of reading the rest.
    void cancel();

    bool isComplete() const { return m_complete; }
    bool isCanceled() const { return m_canceled; }
    bool hasFailed() const { return m_error.has_value(); }
    bool wasReadRequested() const { return m_readRequested; }
    // Every byte of the body has been taken by the reader.
    bool isFullyConsumed() const { return m_complete && m_buffer.isEmpty() && !m_error; }
    qint64 bufferedBytes() const { return m_buffer.size(); }
    // The connection should parse more body bytes into this stream.
    bool wantsMoreData() const;

    // Producer side, used by the connection.
    void append(const QByteArray &bytes);
    void finish();
    void fail(RequestBodyError::Kind kind);

Q_SIGNALS:
    // New bytes, the end of the body or a failure.
    void changed();
    // The reader took bytes or gave up: there is room for more.
    void consumed();
    // The first read: the handler wants the body (time to send 100 Continue).
    void readRequested();

private:
    // Suspends the reader until the next change. Hand-written rather than a signal wait:
    // the reader's frame may be destroyed while it waits (its handler gave up), and the
    // waiting awaiter then forgets itself so nothing resumes a freed frame.
    class ChangeAwaiter
    {
    public:
        explicit ChangeAwaiter(RequestBody *body)
            : m_body(body)
        {
        }
        ~ChangeAwaiter();
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept;
        void await_resume() const noexcept { }

    private:
        QPointer<RequestBody> m_body;
        std::coroutine_handle<> m_handle;
    };

    // Tells listeners and wakes a waiting reader.
    void notifyChanged();

    std::coroutine_handle<> m_waiter;
    std::optional<quint64> m_declaredLength;
    std::optional<qint64> m_limit;
    QByteArray m_buffer;
    qint64 m_received = 0;
    bool m_complete = false;
    bool m_canceled = false;
    bool m_readRequested = false;
    std::optional<RequestBodyError::Kind> m_error;
};

} // namespace parcelo
