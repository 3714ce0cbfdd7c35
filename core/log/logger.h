#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace parcelo {

// Numeric levels: a record is printed when its value is at least the root level.
enum class LogLevel : int { All = 0, Fine = 500, Info = 800, Warning = 900 };

struct LogRecord
{
    LogLevel level = LogLevel::Info;
    QString loggerName;
    QString message;
    QDateTime time; // local time
    std::optional<QString> error;
    std::optional<QString> stackTrace;
    // The microseconds beyond time's milliseconds (0 to 999): QDateTime stops at
    // milliseconds, and the console line shows these digits when they are not zero.
    int microsecond = 0;
};

// A named logger. Cheap to copy; every component keeps one with its own name
// ("Server", "Mdns", ...). Messages below the root level are dropped before formatting.
class Logger
{
public:
    explicit Logger(QString name);

    const QString &name() const { return m_name; }

    bool isEnabled(LogLevel level) const;
    void log(
        LogLevel level, const QString &message, std::optional<QString> error = std::nullopt) const;
    void fine(const QString &message) const { log(LogLevel::Fine, message); }
    void info(const QString &message) const { log(LogLevel::Info, message); }
    void warning(const QString &message, std::optional<QString> error = std::nullopt) const
    {
        log(LogLevel::Warning, message, std::move(error));
    }

    // Root level and the single listener that receives every record at or above it.
    static void setRootLevel(LogLevel level);
    static LogLevel rootLevel();
    using Listener = std::function<void(const LogRecord &)>;
    static void setListener(Listener listener);

private:
    QString m_name;
};

// The console form of a record: one line, then the error and the stack trace on lines
// of their own when present. No trailing newline.
QString formatLogRecord(const LogRecord &record);

// The console listener: writes formatLogRecord and a newline to standard output.
void printLogRecord(const LogRecord &record);

// Peer-supplied text (aliases, file names, messages) made safe for one log line:
// control characters become visible escapes, so no peer can forge or split a line.
QString escapeForLog(const QString &text);

// Like escapeForLog, but leaves backslashes alone: for a whole line whose peer parts were
// already escaped, so that it passes unchanged while a stray control character cannot.
QString escapeControlsForLog(const QString &text);

} // namespace parcelo
