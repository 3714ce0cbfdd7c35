/*
 * Carries a signal out of handler context over a process-wide socket pair. onSignal() writes the
 * signal's number as one byte, a QSocketNotifier wakes the event loop, and onReadable() starts the
 * shut-down step or, if that is already running, exits at once. The pair outlives a SignalQuitter
 * and serves the next one.
 */
#include "app/signalquitter.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace parcelo {

namespace {

// One pair per process: the write end is used from the signal handler.
int g_pipe[2] = {-1, -1};

constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onSignal(int signalNumber)
{
    // The handler can interrupt code between a failed call and its look at errno, so write() must
    // not leave its own value there.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Nothing can be done about a failed write inside a handler; the pipe is non-blocking.
    [[maybe_unused]] const auto written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

const Logger &initLogger()
{
    static const Logger logger(QStringLiteral("Init"));
    return logger;
}

} // namespace

SignalQuitter::SignalQuitter(ShutDown shutDown, QObject *parent)
    : QObject(parent)
    , m_shutDown(std::move(shutDown))
{
    if (g_pipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pipe) != 0) {
            g_pipe[0] = g_pipe[1] = -1;
            initLogger().warning(QStringLiteral("Signal handling unavailable"),
                QString::fromLocal8Bit(strerror(errno)));
            return;
        }
    }
    // The pair exists before the handlers do, and a byte written before the notifier is connected
    // waits in the socket.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kHandledSignals)
        ::sigaction(signalNumber, &action, nullptr);

    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalQuitter::onReadable);
}

SignalQuitter::~SignalQuitter()
{
    // Without a notifier no handler was installed, so there is nothing to reset.
    if (!m_notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kHandledSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

void SignalQuitter::onReadable()
{
    unsigned char byte = 0;
    // Several signals can arrive before the loop wakes: of two SIGINTs, the first byte starts the
    // shut-down and the second exits.
    while (::read(g_pipe[0], &byte, 1) == 1) {
        Q_EMIT signalReceived(byte);
        if (m_quitting) {
            // Asked again while the exit announcement is under way: do not wait for it.
            QCoreApplication::exit(0);
            return;
        }
        m_quitting = true;
        initLogger().info(QStringLiteral("Received signal %1, shutting down").arg(int(byte)));
        runDetached(quitAfterShutDown(), initLogger());
    }
}

QCoro::Task<> SignalQuitter::quitAfterShutDown()
{
    // The quitter may be destroyed while the step is awaited; the guard then skips exit(). A step
    // that fails is logged and the program still quits.
    QPointer<SignalQuitter> self(this);
    std::exception_ptr failure;
    try {
        if (m_shutDown) {
            QCoro::Task<> shutDown = m_shutDown();
            co_await std::move(shutDown);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        initLogger().warning(QStringLiteral("Shut-down step failed"), errorText(failure));
    if (self)
        QCoreApplication::exit(0);
}

} // namespace parcelo
