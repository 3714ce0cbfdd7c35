#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace parcelo::test {

// A small lab of hosts, each in its own network namespace, joined by veth pairs to one
// bridge (in a hub namespace of its own) on 10.<a>.<b>.0/24. Each host can get a private
// D-Bus system bus and an avahi-daemon bound to its veth only, so DNS-SD tests never see
// the machine's real network or daemons. Everything made is removed in the destructor,
// also after a failed start; the namespaces and daemons of a killed test run are removed
// by the next lab.
//
// Needs root, iproute2 and, with avahi, dbus-daemon and avahi-daemon: use skipReason()
// first and GTEST_SKIP when it answers something (no root); a missing program is a broken
// set-up, so check requiredTools() with test::hasTools and fail.
class NetnsLab
{
public:
    struct Options
    {
        int hosts = 2;
        bool withAvahi = true;
    };

    struct Host
    {
        QString name; // "peer<i>", also the avahi host name
        QString netns; // namespace name, unique on this machine
        QString interface; // the veth end inside the namespace
        QString ip; // 10.x.y.(i+1)
        QString busAddress; // "unix:path=..." of its private system bus, or empty
    };

    explicit NetnsLab(Options options);
    ~NetnsLab();
    NetnsLab(const NetnsLab &) = delete;
    NetnsLab &operator=(const NetnsLab &) = delete;

    // Why a lab cannot be built here (not root), or nothing.
    static std::optional<QString> skipReason();
    // The programs a lab runs.
    static QStringList requiredTools(bool withAvahi = true);

    // Builds the namespaces, links and daemons; on failure the partial lab is torn down
    // and the reason is in error().
    bool start();
    QString error() const { return m_error; }

    int size() const { return int(m_hosts.size()); }
    const Host &host(int i) const { return m_hosts.at(size_t(i)); }

    // The arguments that run a program inside host i, with its bus as the system bus.
    QStringList wrap(int i, const QStringList &argv) const;

    struct Result
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
        bool timedOut = false;
    };
    // Runs a program inside host i to completion (killed after the time-out).
    Result run(int i, const QStringList &argv,
        std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Starts a long-running program inside host i; the lab stops it at tear-down.
    QProcess *spawn(int i, const QStringList &argv);

    // Moves the calling thread into host i's network namespace until destroyed.
    class Entered
    {
    public:
        ~Entered();
        Entered(Entered &&other) noexcept;
        Entered(const Entered &) = delete;
        bool ok() const { return m_previous >= 0; }

    private:
        friend class NetnsLab;
        explicit Entered(int previous)
            : m_previous(previous)
        {
        }
        int m_previous = -1;
    };
    Entered enter(int i) const;

    // Stops or (re)starts host i's avahi-daemon, to test a daemon that goes away and
    // comes back; startAvahi waits until the daemon runs.
    void stopAvahi(int i);
    bool startAvahi(int i);

    void tearDown();

private:
    bool startBus(Host &host);
    bool launchAvahi(int i);
    bool waitForAvahi(int i);
    bool sh(const QStringList &argv, QString *output = nullptr);
    QProcess *startDaemon(const QStringList &argv, const QString &logPath);
    static void removeStaleNamespaces();

    Options m_options;
    QString m_prefix;
    QString m_dir;
    std::vector<Host> m_hosts;
    std::vector<QString> m_namespaces;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    std::vector<QProcess *> m_avahi; // per host, owned by m_processes
    QString m_error;
};

} // namespace parcelo::test
