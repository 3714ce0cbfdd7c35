/*
 * Follows a line through NetworkLogService: addLog escapes stray control characters, stamps the
 * text with the clock's time, appends it to a list of limited length, passes it to the Logger at
 * Info level and notifies the listener. The fixture stands at both exits, collecting console
 * records and counting notifications. A fake clock makes the stored times exact. The list returned
 * by state() is a snapshot that later calls leave unchanged.
 */
#include "core/log/networklogservice.h"
#include "fakeclock.h"

#include <gtest/gtest.h>
#include <vector>

using namespace parcelo;
using namespace Qt::StringLiterals;

namespace {

class NetworkLogTest : public ::testing::Test
{
protected:
    NetworkLogTest() { clock.setWallTime(now); }
    void SetUp() override
    {
        Logger::setListener([this](const LogRecord &r) { console.push_back(r); });
        listenerId = service.addListener(
            [this](const NetworkLogList &, const NetworkLogList &) { ++notified; });
    }
    void TearDown() override { Logger::setListener({}); }

    // Leaves the times out, so that tests about order and content compare text alone.
    static std::vector<QString> texts(const NetworkLogList &list)
    {
        std::vector<QString> out;
        for (const auto &e : *list)
            out.push_back(e.log);
        return out;
    }

    const QDateTime now = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::LocalTime);
    // Must be declared before service, which is built from it: members are constructed in this
    // order and destroyed in reverse, so the clock outlives the service.
    test::FakeClock clock;
    NetworkLogService service {clock};
    std::vector<LogRecord> console;
    int notified = 0;
    int listenerId = 0;
};

} // namespace

TEST_F(NetworkLogTest, StartsEmptyAndAppendsWithTimestampAndConsoleLine)
{
    EXPECT_TRUE(service.state()->empty());
    service.addLog(u"[TCP] Received pair request"_s);

    ASSERT_EQ(service.state()->size(), 1u);
    // The entry's time equals now exactly because the fake clock stands still until a test
    // advances it.
    EXPECT_EQ(service.state()->front(), (LogEntry {now, u"[TCP] Received pair request"_s}));
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0].level, LogLevel::Info);
    EXPECT_EQ(console[0].loggerName, u"Network"_s);
    EXPECT_EQ(console[0].message, u"[TCP] Received pair request"_s);
}

TEST_F(NetworkLogTest, EveryCallNotifiesEvenForSameTextAndInstant)
{
    service.addLog(u"[UDP] same"_s);
    service.addLog(u"[UDP] same"_s);
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(texts(service.state()), (std::vector<QString> {u"[UDP] same"_s, u"[UDP] same"_s}));
}

TEST_F(NetworkLogTest, KeepsNewest300OldestFirst)
{
    // One line more than the capacity of 300, so "1" is dropped and index i holds i + 2: index 0
    // is "2" and index 299 is "301". Adding "302" then pushes out "2".
    for (int i = 1; i <= 301; ++i) {
        clock.advance(std::chrono::milliseconds(1));
        service.addLog(QString::number(i));
    }
    const auto &list = *service.state();
    ASSERT_EQ(list.size(), kNetworkLogCapacity);
    EXPECT_EQ(list.front().log, u"2"_s);
    EXPECT_EQ(list.back().log, u"301"_s);
    for (std::size_t i = 0; i < list.size(); ++i)
        ASSERT_EQ(list[i].log, QString::number(int(i) + 2));

    service.addLog(u"302"_s);
    EXPECT_EQ(service.state()->size(), kNetworkLogCapacity);
    EXPECT_EQ(service.state()->front().log, u"3"_s);
}

TEST_F(NetworkLogTest, ClearThenNextLineIsTheOnlyEntry)
{
    service.addLog(u"a"_s);
    service.addLog(u"b"_s);
    // Keeps the old snapshot across clear(), which has to put a new list in place and not empty
    // this one under its reader.
    const NetworkLogList before = service.state();
    service.clear();
    EXPECT_TRUE(service.state()->empty());
    // Two added lines and the clear, which notifies as well.
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(before->size(), 2u) << "a list handed out earlier never changes";

    service.addLog(u"c"_s);
    EXPECT_EQ(texts(service.state()), std::vector<QString> {u"c"_s});
}

TEST_F(NetworkLogTest, RawControlCharactersNeverReachALine)
{
    // The peer part was escaped by the caller; a stray break in the rest is escaped here.
    const QString line
        = u"[mDNS] Found "_s + escapeForLog(u"evil\\x\nname"_s) + u"\r\n[TCP] fake"_s;
    service.addLog(line);
    const QString stored = service.state()->back().log;
    // The backslashes doubled by escapeForLog are not doubled again, while the raw break becomes
    // visible text. "[TCP] fake" therefore stays inside the mDNS line and cannot pass for an entry
    // of its own.
    EXPECT_EQ(stored, u"[mDNS] Found evil\\\\x\\nname\\r\\n[TCP] fake"_s);
    EXPECT_EQ(console.back().message, stored);
}
