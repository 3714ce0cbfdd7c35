#include "core/log/logger.h"

#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <chrono>
#include <cstdio>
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
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 || c == 0x200e
        || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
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
    record.time = QDateTime::fromMSecsSinceEpoch(micros / 1000);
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
    const QDateTime local = record.time.toLocalTime();
    QString line = local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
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

void printLogRecord(const LogRecord &record)
{
    const QByteArray bytes = (formatLogRecord(record) + u'\n').toUtf8();
    // One write per record keeps lines whole when a worker thread logs at the same time.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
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
