/*
 * Passes logind's sleep and shutdown signals, and quit requests from the process, to one
 * asynchronous handler while holding a delay lock. start() has to run first: it stores the
 * handler, subscribes and takes the lock. For sleep the lock is released when the handler
 * finishes, and it is taken again on wake. For a quit it stays held until allowQuit() is called,
 * which also emits quitAllowed().
 */
#include "ui/shell/desktop/sleepnotifier.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QPointer>

namespace parcelo {

namespace {

const Logger &sleepLogger()
{
    static const Logger logger(QStringLiteral("SleepNotifier"));
    return logger;
}

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

SleepNotifier::SleepNotifier(QObject *parent)
    : QObject(parent)
{
}

SleepNotifier::~SleepNotifier() = default;

void SleepNotifier::start(Handler handler)
{
    // The handler is stored before the bus is checked, so requestTerminate() can still reach it
    // when there is no system bus.
    m_handler = std::move(handler);
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        sleepLogger().fine(QStringLiteral("No system bus: sleep and shutdown are not watched"));
        return;
    }
    m_busReachable = true;
    bus.connect(kLogind, kLogindPath, kManager, QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
    bus.connect(kLogind, kLogindPath, kManager, QStringLiteral("PrepareForShutdown"), this,
        SLOT(onPrepareForShutdown(bool)));
    takeLock();
}

void SleepNotifier::takeLock()
{
    // A lock already held is kept, so a wake signal without a preceding release does not take a
    // second one.
    if (!m_busReachable || m_lock)
        return;
    QDBusInterface manager(kLogind, kLogindPath, kManager, QDBusConnection::systemBus());
    const QDBusReply<QDBusUnixFileDescriptor> reply = manager.call(QStringLiteral("Inhibit"),
        QStringLiteral("sleep:shutdown"), QStringLiteral("Parcelo"),
        QStringLiteral("Telling nearby devices that this one leaves"), QStringLiteral("delay"));
    if (!reply.isValid()) {
        sleepLogger().fine(
            QStringLiteral("No sleep lock from logind: %1").arg(reply.error().message()));
        return;
    }
    // The copy inside reply ends with this method, which leaves m_lock as the holder that
    // releaseLock() can close.
    m_lock = std::make_unique<QDBusUnixFileDescriptor>(reply.value());
    sleepLogger().fine(QStringLiteral("Sleep lock taken"));
}

void SleepNotifier::releaseLock()
{
    if (!m_lock)
        return;
    // Closing the last copy of the descriptor releases the lock.
    m_lock.reset();
    sleepLogger().info(QStringLiteral("Sleep lock released"));
}

void SleepNotifier::onPrepareForSleep(bool start)
{
    if (start) {
        runDetached(deliver(QStringLiteral("sleep"), /*releaseAfter=*/true), sleepLogger());
        return;
    }
    // The lock is taken before the event goes out, so a new sleep can be delayed even while the
    // "woke_up" handler is still running.
    takeLock();
    runDetached(deliver(QStringLiteral("woke_up"), /*releaseAfter=*/false), sleepLogger());
}

void SleepNotifier::onPrepareForShutdown(bool start)
{
    if (start)
        requestTerminate();
}

void SleepNotifier::requestTerminate()
{
    if (m_terminating)
        return;
    // The flag is not cleared again, so a quit signal followed by a logind shutdown delivers
    // "terminate_app" once.
    m_terminating = true;
    if (!m_handler) {
        // Nobody to say goodbye yet: the quit goes on at once.
        allowQuit();
        return;
    }
    runDetached(deliver(QStringLiteral("terminate_app"), /*releaseAfter=*/false), sleepLogger());
}

void SleepNotifier::allowQuit()
{
    releaseLock();
    Q_EMIT quitAllowed();
}

// event is taken by value because the coroutine can outlive the caller's string. The handler is
// copied for the same reason: the copy stays alive in the coroutine frame across the co_await,
// even if this object goes. self tells afterwards whether members may still be touched, and a
// failure is kept until the lock is released, then rethrown to the caller.
QCoro::Task<> SleepNotifier::deliver(QString event, bool releaseAfter)
{
    QPointer<SleepNotifier> self(this);
    sleepLogger().info(QStringLiteral("System event: %1").arg(event));
    std::exception_ptr failure;
    try {
        if (m_handler) {
            Handler handler = m_handler;
            co_await handler(event);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The computer goes to sleep whether or not the goodbye worked.
    if (self && releaseAfter)
        self->releaseLock();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace parcelo
