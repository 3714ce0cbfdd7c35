#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

namespace parcelo {

// Marks the end of one running step so that later callers can wait for it (an
// advertisement being started, a verification in flight, the tail of the browse queue).
class MdnsCompletion : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool isDone() const { return m_done; }
    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        Q_EMIT finished();
    }

    // Waits until the step has ended; the shared pointer keeps it alive meanwhile.
    static QCoro::Task<void> wait(std::shared_ptr<MdnsCompletion> completion);

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
};

} // namespace parcelo
