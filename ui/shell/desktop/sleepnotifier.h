#pragma once

#include <QCoro/QCoroTask>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <functional>
#include <memory>

namespace parcelo {

// The desktop's sleep, wake and quit requests as the event texts "sleep", "woke_up" and
// "terminate_app", from systemd-logind on the system bus: the program holds a delay lock
// for sleep and shutdown, so the computer waits (logind bounds the wait) until the
// handler of "sleep" or "terminate_app" has told the peers; the lock is released then and
// taken again after wake. Without logind (a container) this is not an error: one FINE
// line, and quit requests of the process (signals, the session manager) still arrive.
class SleepNotifier : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<QCoro::Task<>(QString event)>;

    explicit SleepNotifier(QObject *parent = nullptr);
    ~SleepNotifier() override;

    // Takes the lock and starts listening; events go to handler from now on.
    void start(Handler handler);
    bool isStarted() const { return bool(m_handler); }
    bool holdsLock() const { return bool(m_lock); }

    // The process is asked to quit (a signal, the session manager): "terminate_app".
    void requestTerminate();
    // The handler of "terminate_app" has said goodbye: the lock goes and the quit goes on.
    void allowQuit();

Q_SIGNALS:
    // The quit may go on now.
    void quitAllowed();

private Q_SLOTS:
    // QtDBus delivers signals only to slots named by signature.
    void onPrepareForSleep(bool start);
    void onPrepareForShutdown(bool start);

private:
    QCoro::Task<> deliver(QString event, bool releaseAfter);
    void takeLock();
    void releaseLock();

    Handler m_handler;
    std::unique_ptr<QDBusUnixFileDescriptor> m_lock;
    bool m_busReachable = false;
    bool m_terminating = false;
};

} // namespace parcelo
