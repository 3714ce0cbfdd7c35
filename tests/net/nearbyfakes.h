/*
 * Lets the registry and discovery code run without any network. Probes are answered from a map of
 * peers by address, while the other classes list or count the calls they get; a test steers them
 * through public fields and reads the same objects afterwards. Where a hold flag is set, the
 * coroutine records its call first and then suspends at a Gate, so the test can see the request in
 * flight before it calls release(). Apart from those held calls, every coroutine here runs to its
 * end without suspending.
 */
#pragma once

// Fakes for the nearby-devices registry and the discovery service: a peer network whose
// answers the test sets (optionally held until released), the multicast and DNS-SD
// controls, the paired-devices store and the application around the registry.

#include "core/records/device.h"
#include "core/records/favoritedevice.h"
#include "net/discovery/discoverymdns.h"
#include "net/mdns/mdnscompletion.h"
#include "net/nearby/nearbyenvironment.h"
#include "net/nearby/nearbymulticast.h"
#include "net/nearby/nearbyprobeclient.h"
#include "net/nearby/paireddevicesaccess.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace parcelo::test {

// The default port equals the one most tests probe. It matters, because FakeProbeClient gives no
// answer when the port asked differs from the stored one.
inline Device peer(const QString &ip, const QString &fingerprint,
    const QString &alias = QStringLiteral("Peer"), int port = 41284)
{
    Device device;
    device.ip = ip;
    device.port = port;
    device.fingerprint = fingerprint;
    device.alias = alias;
    device.deviceType = DeviceType::linux;
    return device;
}

// A released gate lets every held request go on; requests started later wait for the next.
class Gate
{
public:
    QCoro::Task<> pass()
    {
        // The local copy ties this waiter to the completion that was current when it arrived, and
        // keeps that object alive after release() has put a new one in place.
        const auto current = m_current;
        co_await MdnsCompletion::wait(current);
    }
    void release()
    {
        // The new completion goes in before the old one finishes. A request that calls pass()
        // while the waiters resume therefore meets the closed gate and is not let through by this
        // release.
        auto opened = std::exchange(m_current, std::make_shared<MdnsCompletion>());
        opened->finish();
    }

private:
    std::shared_ptr<MdnsCompletion> m_current = std::make_shared<MdnsCompletion>();
};

// The peers on the network: who answers at which address. An answer carries the address
// it was asked at; an expected fingerprint that differs gives no answer.
class FakeProbeClient final : public NearbyProbeClient
{
public:
    QHash<QString, Device> peers; // by ip
    QStringList infoCalls;
    QStringList helloCalls;
    bool hold = false;
    Gate gate;
    // Requests now between entry and answer. The count can pass 1 only with hold set, since
    // otherwise nothing suspends between the increment and the decrement.
    int inFlight = 0;
    int maxInFlight = 0;

    QCoro::Task<std::optional<Device>> fetchInfo(
        QString ip, int port, std::optional<QString> expected) override
    {
        // Noted before any suspension, so a held request is already visible in the list.
        infoCalls.append(ip);
        co_return co_await answer(ip, port, expected);
    }
    QCoro::Task<std::optional<Device>> hello(
        QString ip, int port, std::optional<QString> expected) override
    {
        helloCalls.append(ip);
        co_return co_await answer(ip, port, expected);
    }

private:
    // Shared by both kinds of request, which differ only in the list they are recorded in.
    QCoro::Task<std::optional<Device>> answer(QString ip, int port, std::optional<QString> expected)
    {
        ++inFlight;
        maxInFlight = std::max(maxInFlight, inFlight);
        if (hold)
            co_await gate.pass();
        --inFlight;
        // Looked up after the gate: peers added or removed while a request is held decide its
        // answer.
        const auto it = peers.constFind(ip);
        if (it == peers.constEnd() || it->port != port)
            co_return std::nullopt;
        // Without an expected fingerprint, whoever is at the address answers. Letter case does not
        // count.
        if (expected && expected->compare(it->fingerprint, Qt::CaseInsensitive) != 0)
            co_return std::nullopt;
        co_return *it;
    }
};

struct Announcement
{
    bool force;
    bool burst;
    // Lets a test compare the whole list of announcements with an expected one.
    bool operator==(const Announcement &) const = default;
};

class FakeMulticast final : public NearbyMulticast
{
public:
    QList<Announcement> announcements;
    int exits = 0;
    int restarts = 0;
    int stops = 0;
    int cacheClears = 0;

    QCoro::Task<> announce(bool force, bool burst) override
    {
        announcements.append({force, burst});
        co_return;
    }
    QCoro::Task<> announceExit() override
    {
        ++exits;
        co_return;
    }
    QCoro::Task<> restartListener() override
    {
        ++restarts;
        co_return;
    }
    QCoro::Task<> stopListener() override
    {
        ++stops;
        co_return;
    }
    QCoro::Task<> whenListenerQueueIdle() override { co_return; }
    void clearInterfaceCache() override { ++cacheClears; }
};

class FakeMdns final : public DiscoveryMdns
{
public:
    QStringList calls;
    bool holdStop = false;
    bool failStop = false;
    Gate gate;

    QCoro::Task<> ensureAdvertised(int port) override
    {
        calls.append(QStringLiteral("advertise:") + QString::number(port));
        co_return;
    }
    QCoro::Task<> startBrowsing() override
    {
        calls.append(QStringLiteral("browse"));
        co_return;
    }
    QCoro::Task<> stopAdvertising() override
    {
        calls.append(QStringLiteral("stopAdvertising"));
        // The order is record, wait, fail. With both flags set, the error is thrown only after the
        // gate has been released, and it reaches whoever awaits the task.
        if (holdStop)
            co_await gate.pass();
        if (failStop)
            throw std::runtime_error("advertiser gone");
    }
    QCoro::Task<> stopBrowsing() override
    {
        calls.append(QStringLiteral("stopBrowsing"));
        co_return;
    }
};

class FakePairedDevices final : public PairedDevicesAccess
{
public:
    QList<FavoriteDevice> devices;
    QStringList updates; // "fingerprint alias ip:port"

    QList<FavoriteDevice> pairedDevices() const override { return devices; }
    QCoro::Task<> updateAddress(QString fingerprint, QString alias, QString ip, int port) override
    {
        for (FavoriteDevice &device : devices) {
            // An exact comparison, unlike the one in FakeProbeClient: the same fingerprint in
            // other letter case is not found here.
            if (device.fingerprint != fingerprint)
                continue;
            // Only a real difference is stored and noted, so an empty updates list means that each
            // write-back, if there was one, carried the values already stored.
            if (device.alias != alias || device.ip != ip || device.port != port) {
                updates.append(
                    fingerprint + u' ' + alias + u' ' + ip + u':' + QString::number(port));
                device.alias = alias;
                device.ip = ip;
                device.port = port;
            }
        }
        co_return;
    }

    void add(const QString &fingerprint, const QString &ip, int port = 41284)
    {
        FavoriteDevice device;
        device.id = QStringLiteral("id-") + fingerprint;
        device.fingerprint = fingerprint;
        device.ip = ip;
        device.port = port;
        // Differs from the alias that peer() gives by default. A test that wants a stored pairing
        // to match such a device must set the alias itself, or an update will be recorded.
        device.alias = QStringLiteral("Paired");
        devices.append(device);
    }
};

class FakeNearbyEnvironment final : public NearbyEnvironment
{
public:
    bool serverRunning = true;
    bool multicastEnabled = true;
    QSet<QString> busy;
    // The machine's own address. Peers in tests need other addresses, as the registry refuses to
    // contact this one.
    QStringList own {QStringLiteral("192.168.1.20")};

    bool isServerRunning() const override { return serverRunning; }
    bool isMulticastScanEnabled() const override { return multicastEnabled; }
    QSet<QString> busyFingerprints() const override { return busy; }
    QStringList ownAddresses() const override { return own; }
};

} // namespace parcelo::test
