#include "net/mdns/qtavahipoll.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <sys/time.h>

// Avahi declares these types opaquely; the poll adapter defines them. A callback may free
// its own watch or timeout, so the object is only marked while its callback runs and is
// deleted once the callback has returned. Notifiers and timers are released with
// deleteLater because they may be the sender of the signal being handled.
struct AvahiWatch
{
    int fd = -1;
    AvahiWatchEvent wanted = AvahiWatchEvent(0);
    AvahiWatchEvent happened = AvahiWatchEvent(0);
    AvahiWatchCallback callback = nullptr;
    void *userdata = nullptr;
    QSocketNotifier *reader = nullptr;
    QSocketNotifier *writer = nullptr;
    bool dispatching = false;
    bool freed = false;
};

struct AvahiTimeout
{
    AvahiTimeoutCallback callback = nullptr;
    void *userdata = nullptr;
    QTimer *timer = nullptr;
    bool dispatching = false;
    bool freed = false;
};

namespace parcelo {

namespace {

void dispatchWatch(AvahiWatch *w, AvahiWatchEvent event)
{
    if (w->freed || w->dispatching)
        return;
    w->happened = event;
    w->dispatching = true;
    w->callback(w, w->fd, event, w->userdata);
    w->dispatching = false;
    w->happened = AvahiWatchEvent(0);
    if (w->freed)
        delete w;
}

void applyWatchEvents(AvahiWatch *w)
{
    w->reader->setEnabled((w->wanted & (AVAHI_WATCH_IN | AVAHI_WATCH_HUP | AVAHI_WATCH_ERR)) != 0);
    w->writer->setEnabled((w->wanted & AVAHI_WATCH_OUT) != 0);
}

AvahiWatch *watchNew(
    const AvahiPoll *, int fd, AvahiWatchEvent event, AvahiWatchCallback callback, void *userdata)
{
    auto *w = new AvahiWatch;
    w->fd = fd;
    w->wanted = event;
    w->callback = callback;
    w->userdata = userdata;
    w->reader = new QSocketNotifier(fd, QSocketNotifier::Read);
    w->writer = new QSocketNotifier(fd, QSocketNotifier::Write);
    // A hang-up or error shows up as readability in Qt's notifier.
    QObject::connect(w->reader, &QSocketNotifier::activated, w->reader,
        [w] { dispatchWatch(w, AVAHI_WATCH_IN); });
    QObject::connect(w->writer, &QSocketNotifier::activated, w->writer,
        [w] { dispatchWatch(w, AVAHI_WATCH_OUT); });
    applyWatchEvents(w);
    return w;
}

void watchUpdate(AvahiWatch *w, AvahiWatchEvent event)
{
    w->wanted = event;
    if (!w->freed)
        applyWatchEvents(w);
}

AvahiWatchEvent watchGetEvents(AvahiWatch *w)
{
    return w->happened;
}

void watchFree(AvahiWatch *w)
{
    if (w->freed)
        return;
    w->freed = true;
    for (QSocketNotifier *notifier : {w->reader, w->writer}) {
        // Disconnect first: a pending activation must not reach the freed watch.
        QObject::disconnect(notifier, nullptr, nullptr, nullptr);
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    w->reader = w->writer = nullptr;
    if (!w->dispatching)
        delete w;
}

int millisecondsUntil(const struct timeval *tv)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    const long long deltaUs
        = (long long)(tv->tv_sec - now.tv_sec) * 1000000LL + (long long)(tv->tv_usec - now.tv_usec);
    if (deltaUs <= 0)
        return 0;
    // Round up, so the callback never runs before its time and is not rescheduled for 0 ms.
    return int(std::min<long long>((deltaUs + 999) / 1000, INT_MAX));
}

void dispatchTimeout(AvahiTimeout *t)
{
    if (t->freed || t->dispatching)
        return;
    t->dispatching = true;
    t->callback(t, t->userdata);
    t->dispatching = false;
    if (t->freed)
        delete t;
}

void timeoutUpdate(AvahiTimeout *t, const struct timeval *tv)
{
    if (t->freed)
        return;
    if (!tv) {
        t->timer->stop();
        return;
    }
    t->timer->start(millisecondsUntil(tv));
}

AvahiTimeout *timeoutNew(
    const AvahiPoll *, const struct timeval *tv, AvahiTimeoutCallback callback, void *userdata)
{
    auto *t = new AvahiTimeout;
    t->callback = callback;
    t->userdata = userdata;
    t->timer = new QTimer;
    t->timer->setSingleShot(true);
    QObject::connect(t->timer, &QTimer::timeout, t->timer, [t] { dispatchTimeout(t); });
    timeoutUpdate(t, tv);
    return t;
}

void timeoutFree(AvahiTimeout *t)
{
    if (t->freed)
        return;
    t->freed = true;
    QObject::disconnect(t->timer, nullptr, nullptr, nullptr);
    t->timer->stop();
    t->timer->deleteLater();
    t->timer = nullptr;
    if (!t->dispatching)
        delete t;
}

} // namespace

QtAvahiPoll::QtAvahiPoll()
{
    m_poll.userdata = this;
    m_poll.watch_new = watchNew;
    m_poll.watch_update = watchUpdate;
    m_poll.watch_get_events = watchGetEvents;
    m_poll.watch_free = watchFree;
    m_poll.timeout_new = timeoutNew;
    m_poll.timeout_update = timeoutUpdate;
    m_poll.timeout_free = timeoutFree;
}

} // namespace parcelo
