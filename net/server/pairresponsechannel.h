#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <chrono>
#include <optional>

namespace parcelo {

// A one-shot yes-or-no answer: the pairing route waits on it while the user decides.
// The first answer wins and closes the channel; answers after closing are ignored.
class PairResponseChannel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void answer(bool approved);
    void close();
    bool isClosed() const { return m_closed; }
    std::optional<bool> result() const { return m_answer; }

    // The answer, or nothing when the channel closed without one or the time ran out.
    QCoro::Task<std::optional<bool>> wait(std::chrono::milliseconds timeout);

Q_SIGNALS:
    void closedChanged();

private:
    std::optional<bool> m_answer;
    bool m_closed = false;
};

} // namespace parcelo
