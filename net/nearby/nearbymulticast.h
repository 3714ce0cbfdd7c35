#pragma once

#include <QCoro/QCoroTask>

namespace parcelo {

// What discovery asks of the UDP announcements and their listener.
class NearbyMulticast
{
public:
    virtual ~NearbyMulticast() = default;
    // burst: three datagrams; force: regardless of the spacing of announcements.
    virtual QCoro::Task<> announce(bool force, bool burst) = 0;
    virtual QCoro::Task<> announceExit() = 0;
    // Stops a running listener and starts it again with the current settings.
    virtual QCoro::Task<> restartListener() = 0;
    virtual QCoro::Task<> stopListener() = 0;
    virtual QCoro::Task<> whenListenerQueueIdle() = 0;
    virtual void clearInterfaceCache() = 0;
};

} // namespace parcelo
