#pragma once

#include "net/nearby/nearbymulticast.h"

namespace parcelo {

class MulticastService;

// Discovery's view of the UDP announcements, served by the application's MulticastService.
class MulticastServiceControl final : public NearbyMulticast
{
public:
    explicit MulticastServiceControl(MulticastService &multicast)
        : m_multicast(multicast)
    {
    }

    QCoro::Task<> announce(bool force, bool burst) override;
    QCoro::Task<> announceExit() override;
    QCoro::Task<> restartListener() override;
    QCoro::Task<> stopListener() override;
    QCoro::Task<> whenListenerQueueIdle() override;
    void clearInterfaceCache() override;

private:
    MulticastService &m_multicast;
};

} // namespace parcelo
