#pragma once

#include <QObject>
#include <QStringList>

namespace parcelo {

// Tells when this device's network connections may have changed. Each event carries
// the current connections, one text per connected link ("<kind> <name> <addresses>"),
// so a listener can drop events that change nothing it cares about.
class ConnectivityMonitor : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ConnectivityMonitor() override = default;

    // Starts watching; later calls do nothing. Returns false when no change
    // events can be delivered (the failure is logged).
    virtual bool start() = 0;
    // The connections as they are now.
    virtual QStringList currentConnections() const = 0;

Q_SIGNALS:
    void connectionsChanged(const QStringList &connections);
};

} // namespace parcelo
