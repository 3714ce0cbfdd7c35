#pragma once

#include "net/network/connectivitymonitor.h"

#include <memory>

class QSocketNotifier;

namespace parcelo {

// Change events from the kernel's routing socket (link and IPv4 address groups).
// Works without any desktop network daemon, also inside network namespaces.
class NetlinkConnectivityMonitor final : public ConnectivityMonitor
{
    Q_OBJECT
public:
    explicit NetlinkConnectivityMonitor(QObject *parent = nullptr);
    ~NetlinkConnectivityMonitor() override;

    bool start() override;
    QStringList currentConnections() const override;

private:
    void drain();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace parcelo
