#pragma once

#include "core/records/device.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace parcelo {

// The parts of the nearby-devices registry and the paired-devices store that the info
// and hello routes feed. Implemented above this layer; absent, the routes answer as a
// discoverable device that registers nobody.
class PeerRegistry
{
public:
    virtual ~PeerRegistry() = default;

    virtual bool isDiscoverable() const = 0;
    // The nearby device registered at that address, if any.
    virtual std::optional<Device> deviceAt(const QString &ip) const = 0;
    // Asks the peer at ip:port for its info (pinning the expected fingerprint when
    // given); nothing on any failure.
    virtual QCoro::Task<std::optional<Device>> probeAddress(
        QString ip, int port, std::optional<QString> expectedFingerprint)
        = 0;
    virtual void registerDevice(Device device) = 0;
    // A paired device with this fingerprint takes the new alias, address and port.
    virtual QCoro::Task<> updatePairedAddress(
        QString fingerprint, QString alias, QString ip, int port)
        = 0;
};

// Brings the main window to the front (the show route).
class AppWindowPresenter
{
public:
    virtual ~AppWindowPresenter() = default;
    // Starts showing the window; the caller neither waits nor sees failures.
    virtual void showAppWindow() = 0;
};

// DNS-SD advertising and browsing as the server starts and stops them.
class DnsSdControl
{
public:
    virtual ~DnsSdControl() = default;
    virtual void startAdvertising(int port) = 0;
    virtual void startBrowsing() = 0;
    virtual QCoro::Task<> stopAdvertising() = 0;
    virtual QCoro::Task<> stopBrowsing() = 0;
};

} // namespace parcelo
