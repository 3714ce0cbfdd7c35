// DNS-SD on a machine without a reachable system bus (containers, minimal installs):
// every start fails with a logged reason, browsing gives up after its retries, and
// nothing crashes or spins.

#include "core/log/networklogservice.h"
#include "net/mdns/avahidnssdbackend.h"
#include "net/mdns/mdnsservice.h"
#include "testutil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace parcelo;
using parcelo::test::runTask;
using parcelo::test::waitUntil;

namespace {

class NoRegistry : public MdnsRegistry
{
public:
    QCoro::Task<std::optional<Device>> helloProbe(QString, int, std::optional<QString>) override
    {
        co_return std::nullopt;
    }
    std::optional<Device> deviceByFingerprint(const QString &) const override
    {
        return std::nullopt;
    }
    void markMdnsPresence(const QString &) override { }
    void onMdnsLost(const QString &, const QString &, int) override { }
};

class PlainEnvironment : public MdnsEnvironment
{
public:
    QString deviceName() const override { return QStringLiteral("Desk"); }
    QString ownFingerprint() const override { return QStringLiteral("ab"); }
    QStringList localIps() const override { return {}; }
};

TEST(MdnsWithoutBus, FailsEveryStartAndCarriesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // libdbus reads the address once per process; nothing listens on this path.
    qputenv(
        "DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir.filePath(QStringLiteral("no-bus")).toUtf8());

    NoRegistry registry;
    PlainEnvironment environment;
    NetworkLogService log;
    MdnsService service(std::make_unique<AvahiDnsSdBackend>(), registry, environment, log);
    service.setBrowseRecoveryUnit(std::chrono::milliseconds(10));
    const auto lines = [&] {
        QStringList out;
        for (const LogEntry &entry : *log.state())
            out.append(entry.log);
        return out;
    };

    runTask(service.ensureAdvertised(41284));
    EXPECT_FALSE(service.isAdvertising());
    ASSERT_FALSE(lines().isEmpty());
    EXPECT_TRUE(lines().first().startsWith(
        QStringLiteral("[mDNS] Advertise failed: cannot connect to the system bus")))
        << lines().first().toStdString();

    runTask(service.startBrowsing());
    EXPECT_FALSE(service.isBrowsing());
    ASSERT_TRUE(waitUntil([&] {
        return lines().contains(
            QStringLiteral("[mDNS] Browse recovery stopped after 3 retries; refresh to retry"));
    }));
    // The first attempt and three recoveries, then silence.
    EXPECT_EQ(lines().filter(QStringLiteral("[mDNS] Browse failed: ")).size(), 4);

    runTask(service.stopBrowsing());
    runTask(service.stopAdvertising());
}

} // namespace
