#include "core/log/logger.h"

#include "core/async/endofpass.h"
#include "core/log/consoleflush.h"
#include "core/util/controlchars.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

namespace parcelo {

namespace {

// Informational and above until start-up has read the command line.
std::atomic<int> g_rootLevel {int(LogLevel::Info)};

// The listener is swapped rarely (start-up, tests) but may be read from a worker thread
// that logs; it is copied out under the lock and called outside it, so a listener may
// itself log without dead-locking.
QMutex g_listenerMutex;
std::shared_ptr<const Logger::Listener> g_listener;

// The bracketed level is padded on the left to this width, so that "[WARNING]" needs
// no padding and the shorter names line up after it.
constexpr qsizetype kLevelFieldWidth = 9;

QString levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::All:
        return QStringLiteral("ALL");
    case LogLevel::Fine:
        return QStringLiteral("FINE");
    case LogLevel::Info:
        return QStringLiteral("INFO");
    case LogLevel::Warning:
        return QStringLiteral("WARNING");
    }
    return QString::number(int(level));
}

void appendHex(QString &out, char16_t c, int digits)
{
    out += QString::number(c, 16).rightJustified(digits, u'0');
}

// Characters that would break a line or change how the following text is displayed:
// C0 and C1 controls, DEL, the Unicode line and paragraph separators, and the
// bidirectional formatting marks that can visually reorder a line.
bool needsEscape(char16_t c)
{
    return isLineBreakOrControl(c) || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e)
        || (c >= 0x2066 && c <= 0x2069);
}

QString escape(const QString &text, bool escapeBackslash)
{
    QString out;
    out.reserve(text.size());
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\\' && escapeBackslash) {
            out += u"\\\\";
            continue;
        }
        if (!needsEscape(c)) {
            out += qc;
            continue;
        }
        switch (c) {
        case u'\n':
            out += u"\\n";
            break;
        case u'\r':
            out += u"\\r";
            break;
        case u'\t':
            out += u"\\t";
            break;
        case 0x1b:
            out += u"\\e";
            break;
        default:
            if (c < 0x100) {
                out += u"\\x";
                appendHex(out, c, 2);
            } else {
                out += u"\\u";
                appendHex(out, c, 4);
            }
        }
    }
    return out;
}

} // namespace

Logger::Logger(QString name)
    : m_name(std::move(name))
{
}

bool Logger::isEnabled(LogLevel level) const
{
    return int(level) >= g_rootLevel.load(std::memory_order_relaxed);
}

void Logger::log(LogLevel level, const QString &message, std::optional<QString> error) const
{
    if (!isEnabled(level))
        return;
    std::shared_ptr<const Listener> listener;
    {
        QMutexLocker lock(&g_listenerMutex);
        listener = g_listener;
    }
    if (!listener || !*listener)
        return;

    // QDateTime keeps milliseconds only; the sub-millisecond part travels beside it.
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const qint64 micros = sinceEpoch.count();
    LogRecord record;
    record.level = level;
    record.loggerName = m_name;
    record.message = message;
    // In UTC: a local time costs a look at the system's time zone, and the console line
    // makes the local time of each second once.
    record.time = QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::UTC);
    record.microsecond = int(micros % 1000);
    record.error = std::move(error);
    (*listener)(record);
}

void Logger::setRootLevel(LogLevel level)
{
    g_rootLevel.store(int(level), std::memory_order_relaxed);
}

LogLevel Logger::rootLevel()
{
    return LogLevel(g_rootLevel.load(std::memory_order_relaxed));
}

void Logger::setListener(Listener listener)
{
    auto next = listener ? std::make_shared<const Listener>(std::move(listener)) : nullptr;
    QMutexLocker lock(&g_listenerMutex);
    g_listener = std::move(next);
}

QString formatLogRecord(const LogRecord &record)
{
    // The local date and time of one second is made once: a busy program logs many lines a
    // second, and every conversion to local time looks at the system's time zone again.
    // Time zone rules change on whole seconds, so the text of a second holds for all of it.
    thread_local qint64 cachedSecond = std::numeric_limits<qint64>::min();
    thread_local QString cachedSecondText;
    const qint64 epochMs = record.time.toMSecsSinceEpoch();
    const qint64 second = epochMs >= 0 ? epochMs / 1000 : (epochMs - 999) / 1000;
    if (second != cachedSecond) {
        cachedSecondText
            = record.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        cachedSecond = second;
    }
    QString line;
    line.reserve(cachedSecondText.size() + 32 + record.loggerName.size() + record.message.size());
    line += cachedSecondText;
    line += u'.';
    line += QString::number(epochMs - second * 1000).rightJustified(3, u'0');
    if (record.microsecond > 0)
        line += QString::number(record.microsecond).rightJustified(3, u'0');
    line += u' ';
    line += QString(u'[' + levelName(record.level) + u']').rightJustified(kLevelFieldWidth, u' ');
    line += u" [" + record.loggerName + u"] " + record.message;
    if (record.error)
        line += u'\n' + *record.error;
    if (record.stackTrace)
        line += u'\n' + *record.stackTrace;
    return line;
}

namespace {

// Console lines of the event loop's thread wait here and go out in one write at the end of
// the loop's pass: a busy loop (a transfer of many small files logs several lines per
// file) pays one write per pass instead of one per line. A warning, a line of another
// thread, a full buffer and the end of the process write at once (with everything before
// them, in order).
class ConsoleBuffer
{
public:
    static ConsoleBuffer &instance()
    {
        static ConsoleBuffer *buffer = [] {
            auto *made = new ConsoleBuffer; // never destroyed: atexit may still flush
            std::atexit([] { ConsoleBuffer::instance().flush(); });
            return made;
        }();
        return *buffer;
    }

    void print(const QByteArray &bytes, bool urgent)
    {
        QMutexLocker lock(&m_mutex);
        if (urgent || !onLoopThread()) {
            writeLocked(bytes);
            return;
        }
        m_pending += bytes;
        if (m_pending.size() >= kMaxPendingBytes) {
            writeLocked({});
            return;
        }
        if (!m_flushScheduled) {
            m_flushScheduled = true;
            runAtEndOfPass(nullptr, [] { ConsoleBuffer::instance().flush(); });
        }
    }

    void flush()
    {
        QMutexLocker lock(&m_mutex);
        m_flushScheduled = false;
        writeLocked({});
    }

private:
    static constexpr qsizetype kMaxPendingBytes = 64 * 1024;

    // The calling thread runs the application's event loop, whose passes end.
    bool onLoopThread()
    {
        const QCoreApplication *app = QCoreApplication::instance();
        if (!app || app->thread() != QThread::currentThread()
            || !QAbstractEventDispatcher::instance())
            return false;
        if (m_app != app) {
            m_app = app;
            // The loop's last pass may not come: write the rest when the application goes.
            QObject::connect(app, &QObject::destroyed, [] { ConsoleBuffer::instance().flush(); });
        }
        return true;
    }

    void writeLocked(const QByteArray &more)
    {
        if (!more.isEmpty()) {
            if (m_pending.isEmpty()) {
                write(more);
                return;
            }
            m_pending += more;
        }
        if (m_pending.isEmpty())
            return;
        write(m_pending);
        m_pending.resize(0); // keeps the allocation for the next pass
    }

    static void write(const QByteArray &bytes)
    {
        // One write per call keeps lines whole when a worker thread logs at the same time.
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    }

    QMutex m_mutex;
    QByteArray m_pending;
    bool m_flushScheduled = false;
    const QCoreApplication *m_app = nullptr;
};

} // namespace

void printLogRecord(const LogRecord &record)
{
    const QByteArray bytes = (formatLogRecord(record) + u'\n').toUtf8();
    ConsoleBuffer::instance().print(bytes, record.level >= LogLevel::Warning);
}

void flushConsoleLog()
{
    ConsoleBuffer::instance().flush();
}

QString escapeForLog(const QString &text)
{
    return escape(text, true);
}

QString escapeControlsForLog(const QString &text)
{
    return escape(text, false);
}

} // namespace parcelo
