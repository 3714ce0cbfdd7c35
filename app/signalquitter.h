#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace parcelo {

// Turns SIGINT, SIGTERM and SIGHUP (the terminal or session went away) into an orderly end on the
// event loop: the handler only writes to a pipe (all a signal handler may safely do); the loop
// reads it, runs the shut-down step (the exit announcement) and then quits. A second signal while
// that runs ends at once.
class SignalQuitter : public QObject
{
    Q_OBJECT

public:
    using ShutDown = std::function<QCoro::Task<>()>;

    explicit SignalQuitter(ShutDown shutDown, QObject *parent = nullptr);
    ~SignalQuitter() override;

    // False when the pipe or the handlers could not be installed (the default handling,
    // an immediate end, then stays in force).
    bool isInstalled() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void signalReceived(int signalNumber);

private:
    void onReadable();
    QCoro::Task<> quitAfterShutDown();

    ShutDown m_shutDown;
    QSocketNotifier *m_notifier = nullptr;
    bool m_quitting = false;
};

} // namespace parcelo
