#include "core/util/platform.h"

#include <gtest/gtest.h>

using namespace parcelo;

TEST(Platform, ThisBuildIsLinuxDesktop)
{
    EXPECT_EQ(currentPlatform(), Platform::Linux);
    EXPECT_TRUE(isDesktop());
    EXPECT_FALSE(isMobile());

    const std::vector<std::pair<std::initializer_list<Platform>, bool>> cases = {
        {{Platform::Linux}, true},
        {{Platform::MacOS, Platform::Windows, Platform::Linux}, true},
        {{Platform::Windows}, false},
        {{Platform::MacOS}, false},
        {{Platform::Android, Platform::IOS}, false},
        {{}, false},
    };
    for (const auto &[platforms, expected] : cases)
        EXPECT_EQ(isPlatformIn(platforms), expected);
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
