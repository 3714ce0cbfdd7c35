#pragma once

// Helpers for end-to-end tests that run real `parcelo` processes: a private home per
// process, network namespaces to run them in, and a process wrapper that collects the
// console and waits for lines. Header-only, so any test under tests/e2e can include it.

#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <chrono>
#include <csignal>
#include <optional>

#ifndef PARCELO_BINARY_DIR
#error "end-to-end helpers need PARCELO_BINARY_DIR"
#endif

namespace parcelo::e2e {

using namespace std::chrono_literals;

inline QString parceloBinary()
{
    return QStringLiteral(PARCELO_BINARY_DIR "/parcelo");
}

// A process's own configuration and data folders (XDG_CONFIG_HOME, XDG_DATA_HOME), so
// that tests never share preferences, identity or received files unless they mean to.
class ParceloHome
{
public:
    ParceloHome()
        : m_dir(QDir::tempPath() + QStringLiteral("/parcelo-e2e-XXXXXX"))
    {
    }

    bool isValid() const { return m_dir.isValid(); }
    QString configHome() const { return m_dir.filePath(QStringLiteral("config")); }
    QString dataHome() const { return m_dir.filePath(QStringLiteral("data")); }
    QString configDir() const { return configHome() + QStringLiteral("/Parcelo"); }
    QString appSupportDir() const { return dataHome() + QStringLiteral("/Parcelo"); }
    QString preferencesFile() const { return configDir() + QStringLiteral("/preferences.json"); }

    // Seeds the preferences file before the first start.
    bool writePreferences(const QByteArray &content) const
    {
        if (!QDir().mkpath(configDir()))
            return false;
        QFile file(preferencesFile());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(content) == content.size();
    }
    QByteArray readPreferences() const
    {
        QFile file(preferencesFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};

// Runs a command through `ip`, returning true on exit code 0.
inline bool runIp(const QStringList &arguments)
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), arguments);
    return ip.waitForFinished(10000) && ip.exitStatus() == QProcess::NormalExit
        && ip.exitCode() == 0;
}

// A named network namespace with its loopback up, deleted on destruction. Processes run in
// it see only its interfaces, so each test may use the default port without clashes.
// Needs root; tests run inside the suite's own namespace, so nothing here reaches the
// machine's real interfaces.
class NetworkNamespace
{
public:
    explicit NetworkNamespace(const QString &prefix = QStringLiteral("pcl"))
        : m_name(prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(10))
    {
        m_ok = runIp({QStringLiteral("netns"), QStringLiteral("add"), m_name})
            && exec({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"),
                QStringLiteral("lo"), QStringLiteral("up")});
    }
    ~NetworkNamespace()
    {
        for (const QString &link : m_links)
            runIp({QStringLiteral("-n"), m_name, QStringLiteral("link"), QStringLiteral("del"),
                link});
        runIp({QStringLiteral("netns"), QStringLiteral("del"), m_name});
    }
    NetworkNamespace(const NetworkNamespace &) = delete;
    NetworkNamespace &operator=(const NetworkNamespace &) = delete;

    bool isValid() const { return m_ok; }
    const QString &name() const { return m_name; }

    // Runs a command inside the namespace and waits for it.
    bool exec(const QStringList &command) const
    {
        return runIp(
            QStringList {QStringLiteral("netns"), QStringLiteral("exec"), m_name} + command);
    }

    // Joins this namespace and another by a veth pair: this side gets ownAddress, the other
    // otherAddress (both "10.x.y.z/24"), both up with multicast. Returns false on failure.
    bool linkTo(NetworkNamespace &other, const QString &ownAddress, const QString &otherAddress)
    {
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(6);
        const QString own = QStringLiteral("va") + suffix;
        const QString peer = QStringLiteral("vb") + suffix;
        const bool ok
            = runIp({QStringLiteral("link"), QStringLiteral("add"), own, QStringLiteral("netns"),
                  m_name, QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"),
                  QStringLiteral("name"), peer, QStringLiteral("netns"), other.m_name})
            && runIp({QStringLiteral("-n"), m_name, QStringLiteral("addr"), QStringLiteral("add"),
                ownAddress, QStringLiteral("dev"), own})
            && runIp({QStringLiteral("-n"), other.m_name, QStringLiteral("addr"),
                QStringLiteral("add"), otherAddress, QStringLiteral("dev"), peer})
            && runIp({QStringLiteral("-n"), m_name, QStringLiteral("link"), QStringLiteral("set"),
                own, QStringLiteral("up"), QStringLiteral("multicast"), QStringLiteral("on")})
            && runIp(
                {QStringLiteral("-n"), other.m_name, QStringLiteral("link"), QStringLiteral("set"),
                    peer, QStringLiteral("up"), QStringLiteral("multicast"), QStringLiteral("on")});
        if (ok) {
            m_links << own; // deleting one end removes the pair
            m_interfaces << own;
            other.m_interfaces << peer;
        }
        return ok;
    }

    // The veth ends inside this namespace, in the order they were linked.
    const QStringList &interfaces() const { return m_interfaces; }

private:
    QString m_name;
    QStringList m_links;
    QStringList m_interfaces;
    bool m_ok = false;
};

// One `parcelo` process with its own home, optionally inside a namespace, headless
// (offscreen platform). Its console (stdout and stderr merged) is collected while the
// event loop runs. The destructor ends a process still running: SIGTERM, then SIGKILL.
class ParceloProcess
{
public:
    struct Options
    {
        QStringList arguments;
        const ParceloHome *home = nullptr; // required
        const NetworkNamespace *netns = nullptr; // none: the caller's namespace
        QProcessEnvironment extraEnvironment; // added on top
        QStringList removedEnvironment; // taken out last
    };

    explicit ParceloProcess(Options options)
        : m_options(std::move(options))
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(
            &m_process, &QProcess::readyRead, [this] { m_output += m_process.readAll(); });
    }
    ~ParceloProcess()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        terminate();
        if (!waitForFinished(5s)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    ParceloProcess(const ParceloProcess &) = delete;
    ParceloProcess &operator=(const ParceloProcess &) = delete;

    bool start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_options.home->configHome());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_options.home->dataHome());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_options.home->dataHome());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // No desktop session: the dynamic-colour query finds no bus instead of the tester's.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.insert(m_options.extraEnvironment);
        for (const QString &name : m_options.removedEnvironment)
            env.remove(name);
        m_process.setProcessEnvironment(env);
        QDir().mkpath(m_options.home->dataHome());
        if (m_options.netns) {
            m_process.start(QStringLiteral("ip"),
                QStringList {QStringLiteral("netns"), QStringLiteral("exec"),
                    m_options.netns->name(), parceloBinary()}
                    + m_options.arguments);
        } else {
            m_process.start(parceloBinary(), m_options.arguments);
        }
        return m_process.waitForStarted(10000);
    }

    // Runs the event loop until the console holds a match, the process ended, or time ran out.
    bool waitForOutput(const QRegularExpression &pattern, std::chrono::milliseconds timeout = 20s)
    {
        return test::waitUntil(
                   [&] { return pattern.match(output()).hasMatch() || hasEnded(); }, timeout)
            && pattern.match(output()).hasMatch();
    }
    bool waitForOutput(const QString &text, std::chrono::milliseconds timeout = 20s)
    {
        return waitForOutput(QRegularExpression(QRegularExpression::escape(text)), timeout);
    }

    bool waitForFinished(std::chrono::milliseconds timeout = 20s)
    {
        return test::waitUntil([&] { return hasEnded(); }, timeout);
    }

    // SIGTERM: the program's orderly end (exit announcement, exit code 0).
    void terminate()
    {
        if (m_process.state() != QProcess::NotRunning)
            ::kill(pid_t(m_process.processId()), SIGTERM);
    }

    bool hasEnded() const { return m_process.state() == QProcess::NotRunning; }
    // -1 while running or after a crash.
    int exitCode() const
    {
        if (!hasEnded() || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }
    QString output() const { return QString::fromUtf8(m_output); }
    qint64 processId() const { return m_process.processId(); }

private:
    Options m_options;
    QProcess m_process;
    QByteArray m_output;
};

} // namespace parcelo::e2e
