#include "core/util/platform.h"

#include <gtest/gtest.h>

using namespace parcelo;

TEST(Platform, ThisBuildIsLinuxDesktop)
{
    EXPECT_EQ(currentPlatform(), Platform::Linux);
    EXPECT_TRUE(isDesktop());
    EXPECT_FALSE(isMobile());

    // Each list is asked within its own expression: a list's array lives only as long as
    // the braces that made it, so a table of lists would hold dangling arrays.
    const struct
    {
        const char *what;
        bool in;
        bool expected;
    } cases[] = {
        {"Linux", isPlatformIn({Platform::Linux}), true},
        {"the desktops", isPlatformIn({Platform::MacOS, Platform::Windows, Platform::Linux}), true},
        {"Windows", isPlatformIn({Platform::Windows}), false},
        {"macOS", isPlatformIn({Platform::MacOS}), false},
        {"the phones", isPlatformIn({Platform::Android, Platform::IOS}), false},
        {"none", isPlatformIn({}), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.in, c.expected) << c.what;
}

TEST(Platform, ToLocalTime)
{
    const QDateTime local(QDate(2024, 3, 4), QTime(5, 6, 7, 8), Qt::LocalTime);
    EXPECT_EQ(toLocalTime(local), local);
    EXPECT_EQ(toLocalTime(local).timeSpec(), Qt::LocalTime);

    const QDateTime utc = QDateTime(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC);
    const QDateTime converted = toLocalTime(utc);
    EXPECT_EQ(converted.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(converted.toMSecsSinceEpoch(), utc.toMSecsSinceEpoch());
}
