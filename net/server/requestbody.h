#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <optional>
#include <span>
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

// The body of one request as a stream of blocks. The connection parses body bytes straight
// into the block being filled (writableSpace, commit); a block goes to the reader when it
// holds kBodyBlockBytes, when the body ends, or when its bytes have waited 250 ms, and the
// reader is woken only then. The reader may hand a block back (recycle) to be filled again.
// With one block waiting and one full, the connection stops reading the socket, so a slow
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

    // The next block of the body, or nothing at its end. Throws RequestBodyError when the
    // body is too large for its route, the connection broke or the sender stalled.
    QCoro::Task<std::optional<QByteArray>> read();
    // Gives a block that read() returned back to be filled again (saves an allocation).
    void recycle(QByteArray block);

    // The reader gives up: buffered and later bytes are dropped, and the connection
    // closes after the answer instead of reading the rest.
    void cancel();

    bool isComplete() const { return m_complete; }
    bool isCanceled() const { return m_canceled; }
    bool hasFailed() const { return m_error.has_value(); }
    bool wasReadRequested() const { return m_readRequested; }
    // Every byte of the body has been taken by the reader.
    bool isFullyConsumed() const { return m_complete && bufferedBytes() == 0 && !m_error; }
    qint64 bufferedBytes() const { return m_ready.size() + m_filled; }
    // The connection should parse more body bytes into this stream.
    bool wantsMoreData() const;

    // Producer side, used by the connection: room in the block being filled (empty when
    // the body takes nothing now), then the number of bytes written there.
    std::span<char> writableSpace();
    void commit(qint64 bytes);
    // Copies bytes in (tests, and producers that hold their bytes already).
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
    // Moves the block being filled to the reader when it is due and the reader's slot is
    // free (waited: its bytes are known to have waited long enough); true when it did.
    bool handOff(bool waited = false);
    void armHandOff();
    void dropBlocks();

    std::coroutine_handle<> m_waiter;
    std::optional<quint64> m_declaredLength;
    std::optional<qint64> m_limit;
    QByteArray m_ready; // the block the reader takes next
    QByteArray m_filling; // allocated to kBodyBlockBytes; m_filled bytes written
    qint64 m_filled = 0;
    QByteArray m_spare; // a recycled block
    QElapsedTimer m_sinceHandOff; // since the first byte of the block being filled
    QTimer m_handOffTimer;
    bool m_handOffArming = false; // a look at the end of the loop's pass is due
    qint64 m_received = 0;
    bool m_complete = false;
    bool m_canceled = false;
    bool m_readRequested = false;
    std::optional<RequestBodyError::Kind> m_error;
};

} // namespace parcelo
