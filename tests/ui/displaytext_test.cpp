/*
 * Checks, with fixed inputs and results, how byte counts are written for display and how long
 * labels are cut. The rows sit on either side of the points where the unit or the rounding
 * changes.
 */
#include "ui/shell/text/displaytext.h"

#include <gtest/gtest.h>

using namespace parcelo;

TEST(DisplayText, SizeTexts)
{
    // The unit is chosen before rounding, so 1048575 stays "1024 KB". KB are whole numbers, MB and
    // GB have one decimal, and nothing lies above GB.
    const struct
    {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "0 B"},
        {512, "512 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1535, "1 KB"},
        {1536, "2 KB"}, // halves away from zero
        {2560, "3 KB"},
        {1048575, "1024 KB"},
        {1048576, "1.0 MB"},
        {1310720, "1.3 MB"}, // exactly 1.25: the half goes up, not to even
        {1572864, "1.5 MB"},
        {1625292, "1.5 MB"},
        {1625293, "1.6 MB"}, // just past 1.55
        {1677721, "1.6 MB"},
        {1073741823, "1024.0 MB"},
        {1073741824, "1.0 GB"},
        {5 * 1073741824LL, "5.0 GB"},
        {1342177280, "1.3 GB"}, // exactly 1.25
        {1073741824LL * 1024 * 3, "3072.0 GB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatSizeForDisplay(c.bytes), QLatin1String(c.text)) << c.bytes;
}

TEST(DisplayText, LongLabelsAreShortenedTo32Units)
{
    const QString exact(32, QLatin1Char('a'));
    EXPECT_EQ(ellipsizeLabel(exact), exact);
    EXPECT_EQ(ellipsizeLabel(QString()), QString());

    const QString longer = QStringLiteral("0123456789abcdefghijklmnopqrstUVW");
    ASSERT_EQ(longer.size(), 33);
    // The three dots count towards the limit: 29 units of the label and 3 dots make 32.
    EXPECT_EQ(ellipsizeLabel(longer), QStringLiteral("0123456789abcdefghijklmnopqrs..."));

    // Units, not characters: 16 emoji are 32 UTF-16 units and fit; 17 do not.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(ellipsizeLabel(emoji.repeated(16)), emoji.repeated(16));
    EXPECT_EQ(ellipsizeLabel(emoji.repeated(17)).size(), 32);
}
