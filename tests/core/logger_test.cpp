/*
 * Follows a log call to its printed line. A Logger call that passes the root level becomes a
 * LogRecord for the listener, formatLogRecord lays a record out as text, and the two escape
 * functions make control characters visible. Listener and root level are shared by the whole
 * process, so the tests that use them run in a fixture that stores the records and resets both
 * afterwards. The formatting and escaping tests build their input by hand and need no listener.
 */
#include "core/log/logger.h"

#include <gtest/gtest.h>
#include <vector>

using namespace parcelo;
using namespace Qt::StringLiterals;

namespace {

// The time is local because lines show local time; the expected text is then the same in whatever
// zone the test runs.
QDateTime sampleTime()
{
    return QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678), Qt::LocalTime);
}

struct FormatCase
{
    const char *label;
    LogRecord record;
    QString expected;
};

// The listener points at the fixture, so it must be cleared before the fixture is destroyed. The
// level goes back to Info because one test raises it to All and the setting would carry over to
// later tests.
class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Logger::setListener([this](const LogRecord &r) { records.push_back(r); });
    }
    void TearDown() override
    {
        Logger::setListener({});
        Logger::setRootLevel(LogLevel::Info);
    }
    std::vector<LogRecord> records;
};

} // namespace

TEST(FormatLogRecord, LineLayout)
{
    // The bracketed level is right-aligned to the nine characters of "[WARNING]", after one
    // separating space. "[INFO]" has six, so three more spaces make four in all. Microseconds
    // follow the milliseconds as three digits: 678 and 9 give 678009, while zero adds nothing.
    const std::vector<FormatCase> cases = {
        {"info pads to nine", {LogLevel::Info, u"Server"_s, u"started"_s, sampleTime()},
            u"2024-01-02 03:04:05.678    [INFO] [Server] started"_s},
        {"fine pads to nine", {LogLevel::Fine, u"Mdns"_s, u"x"_s, sampleTime()},
            u"2024-01-02 03:04:05.678    [FINE] [Mdns] x"_s},
        {"warning needs no padding", {LogLevel::Warning, u"Init"_s, u"w"_s, sampleTime()},
            u"2024-01-02 03:04:05.678 [WARNING] [Init] w"_s},
        {"microseconds appended when not zero",
            {LogLevel::Info, u"Network"_s, u"m"_s, sampleTime(), {}, {}, 9},
            u"2024-01-02 03:04:05.678009    [INFO] [Network] m"_s},
        {"zero milliseconds still three digits",
            {LogLevel::Info, u"A"_s, u"m"_s,
                QDateTime(QDate(2024, 12, 31), QTime(23, 0, 0, 0), Qt::LocalTime)},
            u"2024-12-31 23:00:00.000    [INFO] [A] m"_s},
        {"error on its own line",
            {LogLevel::Warning, u"Server"_s, u"failed"_s, sampleTime(), u"boom"_s},
            u"2024-01-02 03:04:05.678 [WARNING] [Server] failed\nboom"_s},
        {"error then multi-line stack trace",
            {LogLevel::Warning, u"Server"_s, u"failed"_s, sampleTime(), u"boom"_s, u"#0 a\n#1 b"_s},
            u"2024-01-02 03:04:05.678 [WARNING] [Server] failed\nboom\n#0 a\n#1 b"_s},
        {"stack trace without error",
            {LogLevel::Info, u"X"_s, u"m"_s, sampleTime(), std::nullopt, u"#0 a"_s},
            u"2024-01-02 03:04:05.678    [INFO] [X] m\n#0 a"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatLogRecord(c.record), c.expected) << c.label;
}

TEST(FormatLogRecord, UtcTimeShownAsLocal)
{
    const QDateTime local = sampleTime();
    LogRecord r {LogLevel::Info, u"A"_s, u"m"_s, local.toUTC()};
    EXPECT_TRUE(formatLogRecord(r).startsWith(u"2024-01-02 03:04:05.678 "_s));
}

TEST_F(LoggerTest, RootLevelFiltersRecords)
{
    // The same logger is used before and after the level changes to All, so the level has to be
    // read at each call and not copied when the logger is made.
    const Logger logger(u"Mdns"_s);
    Logger::setRootLevel(LogLevel::Info);
    logger.fine(u"hidden"_s);
    logger.info(u"shown"_s);
    logger.warning(u"bad"_s, u"cause"_s);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, u"shown"_s);
    EXPECT_EQ(records[1].level, LogLevel::Warning);
    EXPECT_EQ(records[1].error, u"cause"_s);
    EXPECT_FALSE(logger.isEnabled(LogLevel::Fine));

    // "-v": everything is printed, FINE with the same three-space padding as INFO.
    Logger::setRootLevel(LogLevel::All);
    logger.fine(u"detail"_s);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].loggerName, u"Mdns"_s);
    EXPECT_TRUE(formatLogRecord(records[2]).contains(u"    [FINE] [Mdns] detail"_s));
}

TEST_F(LoggerTest, RecordCarriesCurrentTime)
{
    // One millisecond of slack allows for a record time that lands just before this reading.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    Logger(u"Init"_s).info(u"now"_s);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_GE(records[0].time, before);
    EXPECT_LE(records[0].time, QDateTime::currentDateTime());
    EXPECT_GE(records[0].microsecond, 0);
    // The milliseconds are already part of time, so this field holds just the remainder below one
    // millisecond, 0 to 999.
    EXPECT_LT(records[0].microsecond, 1000);
}

TEST_F(LoggerTest, NoListenerDropsSilently)
{
    // An empty listener stands for none: the warning must return normally, and the fixture's
    // earlier listener must no longer be called.
    Logger::setListener({});
    Logger(u"Init"_s).warning(u"nobody listens"_s);
    EXPECT_TRUE(records.empty());
}

TEST(EscapeForLog, ControlCharactersBecomeVisible)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {u"plain alias é 漢"_s, u"plain alias é 漢"_s},
        {u"a\nb"_s, u"a\\nb"_s},
        {u"a\r\nb"_s, u"a\\r\\nb"_s},
        {u"tab\there"_s, u"tab\\there"_s},
        {u"\x1b[31mred"_s, u"\\e[31mred"_s},
        {QString(QChar(0)) + u"x"_s, u"\\x00x"_s},
        {u"del\x7f"_s, u"del\\x7f"_s},
        {u"nel\u0085"_s, u"nel\\x85"_s},
        {u"line\u2028para\u2029"_s, u"line\\u2028para\\u2029"_s},
        {u"bidi\u202eevil"_s, u"bidi\\u202eevil"_s},
        // A literal backslash is doubled, so a peer cannot fake an escape sequence.
        {u"C:\\n"_s, u"C:\\\\n"_s},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(escapeForLog(in), out) << in.toStdString();
}

TEST(EscapeForLog, ControlsOnlyLeavesEscapedTextAlone)
{
    // The first pass doubles the backslash and makes the break visible. Running escapeForLog again
    // would double the backslashes once more; escapeControlsForLog leaves them alone, so it can be
    // applied to a line whose parts are already escaped.
    const QString escaped = escapeForLog(u"name\\with\nbreak"_s);
    EXPECT_EQ(escapeControlsForLog(escaped), escaped);
    EXPECT_EQ(escapeControlsForLog(u"[TCP] a\\b\nc"_s), u"[TCP] a\\b\\nc"_s);
}
