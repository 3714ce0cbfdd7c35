/*
 * Builds a small network inside one machine: a hub namespace with a bridge, and one namespace per
 * host tied to it by a veth pair, optionally with a D-Bus daemon and an avahi-daemon for each
 * host. start() notes each namespace and process as soon as it exists, so tearDown() can also undo
 * a half-built lab. After start(), run() and spawn() put commands into a host's namespace through
 * wrap(), while enter() moves the calling thread itself. Failed steps leave their reason in
 * m_error.
 */
#include "netns.h"

#include "testutil.h"
#include "tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace parcelo::test {

namespace {

// The pattern in removeStaleNamespaces() spells this prefix out again. Change both together, or
// leftovers of killed tests are no longer found.
constexpr auto kNamespacePrefix = "pclt-";
constexpr std::chrono::milliseconds kToolTimeout {10000};
constexpr std::chrono::milliseconds kBusStartTimeout {10000};
constexpr std::chrono::milliseconds kAvahiStartTimeout {20000};
// Time given to a process after terminate(), and once more after kill(), before the code goes on
// without it.
constexpr int kStopGraceMs = 3000;

// Tells apart several labs of one process, which share the pid in their names. In process 4242 the
// first lab owns "pclt-4242-1-hub", the second "pclt-4242-2-hub".
std::atomic<int> g_labCounter {0};

// Makes one shell word of any text. A single quote cannot be escaped inside single quotes, so the
// word is closed, an escaped quote added and the word opened again: it's becomes 'it'\''s'.
QString quoteForShell(const QString &arg)
{
    QString quoted = arg;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(text.toUtf8()) >= 0;
}

// A bus for one test host: anyone may own names and talk to anyone. Listening on a path
// (not an abstract socket) keeps it reachable from every network namespace.
QString busConfig(const QString &socketPath)
{
    return QStringLiteral(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>system</type>\n"
        "  <listen>unix:path=%1</listen>\n"
        "  <auth>EXTERNAL</auth>\n"
        "  <policy context=\"default\">\n"
        "    <allow user=\"*\"/>\n"
        "    <allow own=\"*\"/>\n"
        "    <allow send_destination=\"*\"/>\n"
        "    <allow receive_sender=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n")
        .arg(socketPath);
}

// Binds the daemon to the host's own veth end. D-Bus has to stay enabled, because waitForAvahi()
// asks for the daemon's state over it.
QString avahiConfig(const QString &hostName, const QString &interface)
{
    return QStringLiteral("[server]\n"
                          "host-name=%1\n"
                          "domain-name=local\n"
                          "use-ipv4=yes\n"
                          "use-ipv6=no\n"
                          "allow-interfaces=%2\n"
                          "enable-dbus=yes\n"
                          "[wide-area]\n"
                          "enable-wide-area=no\n"
                          "[publish]\n"
                          "publish-hinfo=no\n"
                          "publish-workstation=no\n"
                          "[reflector]\n"
                          "enable-reflector=no\n")
        .arg(hostName, interface);
}

} // namespace

NetnsLab::NetnsLab(Options options)
    : m_options(options)
{
}

NetnsLab::~NetnsLab()
{
    tearDown();
}

// No value means the lab can run. start() asks again, so a caller that did not check gets the same
// text as its error.
std::optional<QString> NetnsLab::skipReason()
{
    if (geteuid() != 0)
        return QStringLiteral("network namespaces need root");
    return std::nullopt;
}

QStringList NetnsLab::requiredTools(bool withAvahi)
{
    QStringList tools {QStringLiteral("ip"), QStringLiteral("unshare")};
    if (withAvahi) {
        tools << QStringLiteral("dbus-daemon") << QStringLiteral("avahi-daemon")
              << QStringLiteral("dbus-send");
    }
    return tools;
}

// Runs one setup command to its end and succeeds only on exit code 0. Both output channels are
// merged, so the tool's own error message ends up in m_error. The caller's output is filled on
// failure too.
bool NetnsLab::sh(const QStringList &argv, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(argv.first(), argv.mid(1));
    const bool finished = process.waitForFinished(int(kToolTimeout.count()));
    const QString out = QString::fromUtf8(process.readAll());
    if (output)
        *output = out;
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (!finished)
            process.kill();
        m_error = argv.join(u' ') + QStringLiteral(" failed: ") + out.trimmed();
        return false;
    }
    return true;
}

// Clears what killed tests left behind. The pid in a namespace name tells whether its test still
// lives, so labs of tests running in parallel are left alone.
void NetnsLab::removeStaleNamespaces()
{
    QProcess list;
    list.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("list")});
    if (!list.waitForFinished(int(kToolTimeout.count())))
        return;
    // Captures the full name and the pid in it. "ip netns list" may add an id after the name, and
    // \S+ stops before that: "pclt-4242-1-peer0 (id: 3)" gives "pclt-4242-1-peer0" and 4242.
    static const QRegularExpression name(
        QStringLiteral("^(pclt-(\\d+)-\\S+)"), QRegularExpression::MultilineOption);
    auto it = name.globalMatch(QString::fromUtf8(list.readAll()));
    while (it.hasNext()) {
        const auto match = it.next();
        const pid_t owner = pid_t(match.captured(2).toLongLong());
        // Signal 0 delivers nothing and only checks that the process exists. Only ESRCH proves it
        // is gone; another error, such as a missing permission, still means there is a process.
        if (kill(owner, 0) == 0 || errno != ESRCH)
            continue; // its test is still running
        // The daemons of a killed test outlive it inside its namespaces: end them first.
        QProcess pids;
        pids.start(QStringLiteral("ip"),
            {QStringLiteral("netns"), QStringLiteral("pids"), match.captured(1)});
        if (pids.waitForFinished(int(kToolTimeout.count()))) {
            for (const QByteArray &pid : pids.readAllStandardOutput().split('\n')) {
                // The empty piece after the last newline converts to 0, and kill(0, ...) would hit
                // the test's own process group. Pid 1 is left out as well.
                if (const long long value = pid.trimmed().toLongLong(); value > 1)
                    kill(pid_t(value), SIGKILL);
            }
        }
        QProcess::execute(QStringLiteral("ip"),
            {QStringLiteral("netns"), QStringLiteral("del"), match.captured(1)});
    }
}

bool NetnsLab::start()
{
    // Root and tools are checked before anything is created, so these failures need no tear-down.
    if (const auto reason = skipReason()) {
        m_error = *reason;
        return false;
    }
    for (const QString &tool : requiredTools(m_options.withAvahi)) {
        if (findTool(tool).isEmpty()) {
            m_error = tool + QStringLiteral(" is not installed");
            return false;
        }
    }
    removeStaleNamespaces();

    const int serial = ++g_labCounter;
    const int pid = int(getpid());
    m_prefix = QString::fromLatin1(kNamespacePrefix) + QString::number(pid) + u'-'
        + QString::number(serial);

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pclt-XXXXXX"));
    if (!dir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    // The folder has to outlive this local object, because configs, sockets and logs stay in use
    // until the end. From here on tearDown() removes it through m_dir.
    dir.setAutoRemove(false);
    m_dir = dir.path();

    const QString hub = m_prefix + QStringLiteral("-hub");
    // The subnet only exists inside the lab; distinct values just keep logs of parallel
    // labs apart.
    const int a = 100 + pid % 100;
    // Keeps the value within one address byte, and the one above lies between 100 and 199. Pid
    // 4242 with serial 1 gives 142 and 1, so the first host gets 10.142.1.1.
    const int b = serial % 256;

    // Undoes whatever exists so far. tearDown() does not touch m_error, so the reason for the
    // failure survives it.
    auto fail = [this] {
        tearDown();
        return false;
    };
    if (!sh({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("add"), hub}))
        return fail();
    // Noted right after its creation, before the next step can fail; otherwise tearDown() would
    // not know about it.
    m_namespaces.push_back(hub);
    if (!sh({QStringLiteral("ip"), QStringLiteral("-n"), hub, QStringLiteral("link"),
            QStringLiteral("add"), QStringLiteral("br0"), QStringLiteral("type"),
            QStringLiteral("bridge")})
        || !sh({QStringLiteral("ip"), QStringLiteral("-n"), hub, QStringLiteral("link"),
            QStringLiteral("set"), QStringLiteral("br0"), QStringLiteral("up")}))
        return fail();

    for (int i = 0; i < m_options.hosts; ++i) {
        Host host;
        host.name = QStringLiteral("peer%1").arg(i);
        host.netns = m_prefix + u'-' + host.name;
        host.interface = QStringLiteral("veth0");
        host.ip = QStringLiteral("10.%1.%2.%3").arg(a).arg(b).arg(i + 1);
        // The hub ends share one namespace and so need distinct names: h0, h1 and so on. The other
        // ends can all be called veth0, since each one sits in a namespace of its own.
        const QString hubEnd = QStringLiteral("h%1").arg(i);

        if (!sh({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("add"), host.netns}))
            return fail();
        m_namespaces.push_back(host.netns);
        // The order matters: the veth pair must exist before either end can be set up. The first
        // step creates the far end directly inside the host's namespace, so the name veth0 never
        // clashes in the hub.
        const QStringList steps[] = {
            {QStringLiteral("ip"), QStringLiteral("-n"), hub, QStringLiteral("link"),
                QStringLiteral("add"), hubEnd, QStringLiteral("type"), QStringLiteral("veth"),
                QStringLiteral("peer"), QStringLiteral("name"), host.interface,
                QStringLiteral("netns"), host.netns},
            {QStringLiteral("ip"), QStringLiteral("-n"), hub, QStringLiteral("link"),
                QStringLiteral("set"), hubEnd, QStringLiteral("master"), QStringLiteral("br0"),
                QStringLiteral("up")},
            {QStringLiteral("ip"), QStringLiteral("-n"), host.netns, QStringLiteral("addr"),
                QStringLiteral("add"), host.ip + QStringLiteral("/24"), QStringLiteral("dev"),
                host.interface},
            {QStringLiteral("ip"), QStringLiteral("-n"), host.netns, QStringLiteral("link"),
                QStringLiteral("set"), host.interface, QStringLiteral("up")},
            {QStringLiteral("ip"), QStringLiteral("-n"), host.netns, QStringLiteral("link"),
                QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")},
        };
        for (const QStringList &step : steps) {
            if (!sh(step))
                return fail();
        }
        m_hosts.push_back(host);
    }

    if (m_options.withAvahi) {
        // Buses come first, because each avahi-daemon connects to its host's bus. startBus() also
        // fills in busAddress, which wrap() needs for later commands.
        for (Host &host : m_hosts) {
            if (!startBus(host))
                return fail();
        }
        // launchAvahi() writes by index, so the slots must exist beforehand.
        m_avahi.assign(m_hosts.size(), nullptr);
        for (int i = 0; i < size(); ++i) {
            if (!launchAvahi(i))
                return fail();
        }
        // Waiting is a separate pass, so the daemons start up side by side and their startup times
        // do not add up.
        for (int i = 0; i < size(); ++i) {
            if (!waitForAvahi(i))
                return fail();
        }
    }
    return true;
}

// Starts a long-running process that m_processes owns. The returned pointer stays valid until
// tearDown(), also while the list grows. Linux ties the death signal to the thread that starts the
// process, so that thread has to live as long as the daemon should.
QProcess *NetnsLab::startDaemon(const QStringList &argv, const QString &logPath)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Daemons die with the test even when it is killed before its tear-down runs; the
    // setting survives the exec chain (ip netns exec, unshare, sh all exec in place).
    process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // Appending keeps the output of earlier runs when avahi-daemon is restarted with the same log
    // file.
    process->setStandardOutputFile(logPath, QIODevice::Append);
    process->start(argv.first(), argv.mid(1));
    // Only shows that the outermost program, such as ip, was started. Whether the daemon behind it
    // is ready has to be checked separately, as startBus() and waitForAvahi() do.
    if (!process->waitForStarted(int(kToolTimeout.count()))) {
        m_error = argv.join(u' ') + QStringLiteral(" did not start: ") + process->errorString();
        return nullptr;
    }
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

bool NetnsLab::startBus(Host &host)
{
    const QString socket = m_dir + u'/' + host.name + QStringLiteral("-bus");
    const QString config = m_dir + u'/' + host.name + QStringLiteral("-bus.conf");
    if (!writeFile(config, busConfig(socket))) {
        m_error = QStringLiteral("cannot write ") + config;
        return false;
    }
    // --nofork keeps the daemon in the process that QProcess watches. If it went to the
    // background, state() would report it as ended and terminate() would miss it.
    QProcess *bus = startDaemon(
        {QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), host.netns,
            QStringLiteral("dbus-daemon"), QStringLiteral("--config-file=") + config,
            QStringLiteral("--nofork"), QStringLiteral("--nopidfile")},
        m_dir + u'/' + host.name + QStringLiteral("-bus.log"));
    if (!bus)
        return false;
    // Also stops waiting when the daemon exits, for example over a bad config, so a failure does
    // not cost the full timeout. The second look at the socket then tells the two endings apart.
    if (!waitUntil(
            [&] { return QFileInfo::exists(socket) || bus->state() == QProcess::NotRunning; },
            kBusStartTimeout)
        || !QFileInfo::exists(socket)) {
        m_error = QStringLiteral("dbus-daemon for ") + host.name + QStringLiteral(" did not start");
        return false;
    }
    host.busAddress = QStringLiteral("unix:path=") + socket;
    return true;
}

bool NetnsLab::launchAvahi(int i)
{
    const Host &host = m_hosts.at(size_t(i));
    const QString config = m_dir + u'/' + host.name + QStringLiteral("-avahi.conf");
    if (!writeFile(config, avahiConfig(host.name, host.interface))) {
        m_error = QStringLiteral("cannot write ") + config;
        return false;
    }
    // avahi-daemon keeps its pid file and socket in /run/avahi-daemon and refuses to run
    // twice: each instance gets a private /run in a mount namespace of its own.
    const QString script
        = QStringLiteral(
              "mount -t tmpfs none /run && mkdir /run/avahi-daemon && exec avahi-daemon -f ")
        + quoteForShell(config)
        + QStringLiteral(" --no-rlimits --no-drop-root --no-chroot --no-proc-title");
    // exec in the script replaces the shell, so terminate() reaches avahi-daemon itself. m_avahi
    // only points at the newest instance; a stopped predecessor stays in m_processes until
    // tearDown().
    m_avahi[size_t(i)] = startDaemon(
        wrap(i,
            {QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("--propagation"),
                QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"), script}),
        m_dir + u'/' + host.name + QStringLiteral("-avahi.log"));
    return m_avahi[size_t(i)] != nullptr;
}

void NetnsLab::stopAvahi(int i)
{
    // In a lab without Avahi the list is empty, so there is nothing to stop.
    QProcess *avahi = i < int(m_avahi.size()) ? m_avahi[size_t(i)] : nullptr;
    if (!avahi || avahi->state() == QProcess::NotRunning)
        return;
    avahi->terminate();
    if (!avahi->waitForFinished(kStopGraceMs)) {
        avahi->kill();
        avahi->waitForFinished(kStopGraceMs);
    }
}

// Also serves as a restart, since a running instance is stopped first. Needs a lab started with
// withAvahi, because only then does start() create the bus and the slot in m_avahi.
bool NetnsLab::startAvahi(int i)
{
    stopAvahi(i);
    return launchAvahi(i) && waitForAvahi(i);
}

bool NetnsLab::waitForAvahi(int index)
{
    const Host &host = m_hosts.at(size_t(index));
    const QStringList query {QStringLiteral("dbus-send"), QStringLiteral("--system"),
        QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.Avahi"),
        QStringLiteral("/"), QStringLiteral("org.freedesktop.Avahi.Server.GetState")};
    // Server state 2 is "running": the host name is established.
    const bool running = waitUntil(
        [&] {
            // Until the daemon owns its name on the bus, dbus-send fails with a nonzero exit code,
            // which simply leads to another try. wrap() sets the bus address, so --system means
            // this host's bus and not the machine's.
            const Result result = run(index, query, kToolTimeout);
            return result.exitCode == 0 && result.out.contains("int32 2");
        },
        kAvahiStartTimeout);
    if (!running) {
        // The daemon's output goes to this file and not through QProcess, so the cause of a failed
        // start can only be read here.
        QFile log(m_dir + u'/' + host.name + QStringLiteral("-avahi.log"));
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("avahi-daemon for ") + host.name
            + QStringLiteral(" did not start: ") + QString::fromUtf8(log.readAll()).trimmed();
    }
    return running;
}

// Builds the command line that runs argv inside host i. With a bus it reads: ip netns exec NAME
// env DBUS_SYSTEM_BUS_ADDRESS=unix:path=... argv. Going through env sets the variable for this
// command alone and leaves the test's own environment as it is.
QStringList NetnsLab::wrap(int i, const QStringList &argv) const
{
    const Host &h = host(i);
    QStringList args {
        QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), h.netns};
    if (!h.busAddress.isEmpty())
        args << QStringLiteral("env") << QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS=") + h.busAddress;
    return args + argv;
}

NetnsLab::Result NetnsLab::run(
    int i, const QStringList &argv, std::chrono::milliseconds timeout) const
{
    const QStringList args = wrap(i, argv);
    QProcess process;
    process.start(args.first(), args.mid(1));
    Result result;
    if (!process.waitForFinished(int(timeout.count()))) {
        result.timedOut = true;
        process.kill();
        process.waitForFinished(kStopGraceMs);
    }
    // Read after a timeout as well, so a test can show what the command had printed before it was
    // killed.
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // Taken over only after a normal end. After a timeout or a crash the result keeps its initial
    // exit code.
    if (!result.timedOut && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

QProcess *NetnsLab::spawn(int i, const QStringList &argv)
{
    // m_processes only grows until tearDown(), so its size gives each spawned program a log file
    // of its own.
    const QString log = m_dir + QStringLiteral("/spawned-%1.log").arg(m_processes.size());
    return startDaemon(wrap(i, argv), log);
}

// Moves only the calling thread into the host's network, until the returned object is destroyed.
// That has to happen on the same thread, since setns() acts on its caller. Sockets keep the
// namespace they were created in, even after the thread has gone back.
NetnsLab::Entered NetnsLab::enter(int i) const
{
    // thread-self and not self: the latter shows the namespace of the main thread, which can
    // differ from the caller's.
    const int previous = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (previous < 0)
        return Entered(-1);
    // "ip netns add" keeps a handle for each named namespace in this folder.
    const QByteArray path = QByteArrayLiteral("/run/netns/") + host(i).netns.toUtf8();
    const int target = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    const bool entered = target >= 0 && setns(target, CLONE_NEWNET) == 0;
    if (target >= 0)
        ::close(target);
    if (!entered) {
        ::close(previous);
        return Entered(-1);
    }
    // The descriptor now belongs to the returned object, which needs it for the way back and then
    // closes it.
    return Entered(previous);
}

// Leaves -1 in the source, so only one of the two objects switches back and closes the descriptor.
NetnsLab::Entered::Entered(Entered &&other) noexcept
    : m_previous(std::exchange(other.m_previous, -1))
{
}

NetnsLab::Entered::~Entered()
{
    // Negative after a failed enter() or a move: the thread has nothing to return from.
    if (m_previous < 0)
        return;
    setns(m_previous, CLONE_NEWNET);
    ::close(m_previous);
}

// Runs from the destructor and after a failed start(). Lists and folder name are emptied on the
// way, so a second call finds nothing left to do.
void NetnsLab::tearDown()
{
    // Spawned programs first, then the daemons, in reverse order of start.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        QProcess &process = **it;
        if (process.state() == QProcess::NotRunning)
            continue;
        process.terminate();
        if (!process.waitForFinished(kStopGraceMs)) {
            process.kill();
            process.waitForFinished(kStopGraceMs);
        }
    }
    // Destroys the QProcess objects. The plain pointers in m_avahi would dangle after that, so
    // they are dropped right behind.
    m_processes.clear();
    m_avahi.clear();
    // Deleting a namespace also deletes the veth ends inside it.
    for (auto it = m_namespaces.rbegin(); it != m_namespaces.rend(); ++it)
        QProcess::execute(
            QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), *it});
    m_namespaces.clear();
    m_hosts.clear();
    if (!m_dir.isEmpty()) {
        // Comes last, because the daemons write their logs and keep their sockets in this folder
        // while they run.
        QDir(m_dir).removeRecursively();
        m_dir.clear();
    }
}

} // namespace parcelo::test
