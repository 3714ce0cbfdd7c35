/*
 * A waiter in wait() is woken by closedChanged(), which close() emits once.
 */
#include "net/server/pairresponsechannel.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QTimer>

namespace parcelo {

void PairResponseChannel::answer(bool approved)
{
    if (m_closed)
        return;
    // Stored before close(), whose signal can resume a waiter that reads m_answer.
    m_answer = approved;
    close();
}

void PairResponseChannel::close()
{
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT closedChanged();
}

QCoro::Task<std::optional<bool>> PairResponseChannel::wait(std::chrono::milliseconds timeout)
{
    if (!m_closed) {
        // The channel may be destroyed during the await; m_answer must not be read then.
        QPointer<PairResponseChannel> self(this);
        co_await qCoro(this, &PairResponseChannel::closedChanged, timeout);
        if (!self)
            co_return std::nullopt;
    }
    co_return m_answer;
}

} // namespace parcelo
