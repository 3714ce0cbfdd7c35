#pragma once

#include <QObject>

namespace parcelo {

// Cancels every request of one outgoing session. Shared by the session record and the
// requests in flight (std::shared_ptr); records compare it by identity. Cancelling is
// final and tells listeners once.
class CancelToken : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool isCancelled() const { return m_cancelled; }
    void cancel();

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};

} // namespace parcelo
