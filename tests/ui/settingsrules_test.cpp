/*
 * Checks the functions behind the settings dialogs by calling them directly with strings, flags
 * and colours, so no window or dialog is needed. Text from a dialog goes in and stored values come
 * out, and a few tests go the other way, from stored values to the text or colour shown. Most
 * tests walk a table of literal inputs with the expected result. Each test builds its own data, so
 * they can run in any order.
 */
#include "ui/screens/settings/settingsrules.h"

#include <gtest/gtest.h>

using namespace parcelo;

namespace {

TEST(SettingsRulesTest, NetworkDialogReadsPortGroupAndRange)
{
    const struct
    {
        const char *port;
        const char *group;
        const char *range;
        // Filled in the order port, group address, multicast port, range.
        NetworkDialogValues expected;
    } cases[] = {
        {"53317", "224.0.0.192", "", {53317, "224.0.0.192", std::nullopt, ""}},
        {" 8080 ", " 239.1.2.3:5000 ", " 192.168.0.1-99 ",
            {8080, "239.1.2.3", 5000, "192.168.0.1-99"}},
        // An unreadable or out-of-range port falls back to the default one.
        {"", "224.0.0.192", "", {41284, "224.0.0.192", std::nullopt, ""}},
        {"0", "224.0.0.192", "", {41284, "224.0.0.192", std::nullopt, ""}},
        {"70000", "224.0.0.192", "", {41284, "224.0.0.192", std::nullopt, ""}},
        {"12ab", "224.0.0.192", "", {41284, "224.0.0.192", std::nullopt, ""}},
        {"65535", "224.0.0.192", "", {65535, "224.0.0.192", std::nullopt, ""}},
        // A colon with nothing, or with no port, gives no multicast port; later pieces count
        // for nothing.
        {"1", "239.1.2.3:", "", {1, "239.1.2.3", std::nullopt, ""}},
        {"1", "239.1.2.3:99999", "", {1, "239.1.2.3", std::nullopt, ""}},
        {"1", "239.1.2.3:x", "", {1, "239.1.2.3", std::nullopt, ""}},
        {"1", "239.1.2.3:6000:7000", "", {1, "239.1.2.3", 6000, ""}},
        {"1", "", "", {1, "", std::nullopt, ""}},
        {"1", "224.0.0.192", "192.168.0.1-192.168.0.99",
            {1, "224.0.0.192", std::nullopt, "192.168.0.1-192.168.0.99"}},
    };
    for (const auto &c : cases) {
        // The four values are compared as one, and the raw inputs are streamed because the rows
        // have no names.
        EXPECT_EQ(readNetworkDialog(QString::fromUtf8(c.port), QString::fromUtf8(c.group),
                      QString::fromUtf8(c.range)),
            c.expected)
            << c.port << " | " << c.group << " | " << c.range;
    }
}

TEST(SettingsRulesTest, GroupFieldOpensWithThePortOnlyWhenOneIsStored)
{
    SettingsState state;
    EXPECT_EQ(multicastGroupText(state), QStringLiteral("224.0.0.192"));
    state.multicastGroup = QStringLiteral("239.1.2.3");
    state.multicastPort = 5000;
    EXPECT_EQ(multicastGroupText(state), QStringLiteral("239.1.2.3:5000"));
}

TEST(SettingsRulesTest, OnlyIpv4MulticastAddressesAreGroups)
{
    const struct
    {
        const char *group;
        bool accepted;
    } cases[] = {
        {"224.0.0.192", true},
        {"224.0.0.0", true},
        {"239.255.255.255", true},
        {"239.1.2.3", true},
        {"223.255.255.255", false}, // unicast: announcements would go to one host
        {"240.0.0.1", false},
        {"192.168.1.20", false},
        {"255.255.255.255", false},
        {"", false},
        {"224.0.0", false},
        {"224.0.0.256", false},
        {"224.0.0.1.5", false},
        {"ff02::fb", false},
        {" 224.0.0.192", false}, // the dialog trims before it checks
        {"localhost", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isMulticastGroup(QString::fromUtf8(c.group)), c.accepted) << c.group;
}

TEST(SettingsRulesTest, RangesAreAcceptedWhenTheScanReadsThemWithinItsBound)
{
    const struct
    {
        const char *range;
        bool accepted;
    } cases[] = {
        {"", true}, // no range: scan each local /24
        {"192.168.0.1-99", true},
        {"192.168.0.1-192.168.0.99", true},
        {"10.0.0.0-10.0.255.255", true}, // a whole /16 is the largest scan
        {"192.168.0.99-1", false}, // end before start
        {"10.0.0.0-10.1.0.0", false}, // one more than the bound
        {"10.0.0.0-10.255.255.255", false},
        {"0.0.0.0-255.255.255.255", false},
        {"192.168.0.1", false},
        {"192.168.0.1-300", false},
        {"a.b.c.d-e", false},
    };
    // The row covering all of IPv4 holds 2^32 addresses, a count that wraps to 0 in 32 bits and
    // would then slip under the bound.
    for (const auto &c : cases)
        EXPECT_EQ(isAcceptedIpRange(QString::fromUtf8(c.range)), c.accepted) << c.range;
}

TEST(SettingsRulesTest, PasswordDialogOutcomes)
{
    const struct
    {
        bool lockEnabled;
        bool fieldEmpty;
        // Decides the outcome only when the lock is on and the field is empty: keep if set,
        // nothing if not.
        bool keepStored;
        PasswordOutcome outcome;
        // Follows the field and the keep flag alone: shown when text is typed or a stored password
        // is kept, whether the lock is on or off.
        bool clearShown;
    } cases[] = {
        // Lock off: OK removes whatever is stored, typed text or not.
        {false, true, false, PasswordOutcome::remove, false},
        {false, true, true, PasswordOutcome::remove, true},
        {false, false, true, PasswordOutcome::remove, true},
        // Lock on, a stored password kept.
        {true, true, true, PasswordOutcome::keep, true},
        // Lock on and text typed: it becomes the password whatever the keep flag.
        {true, false, true, PasswordOutcome::store, true},
        {true, false, false, PasswordOutcome::store, true},
        // Lock on, nothing typed and nothing kept: OK is disabled.
        {true, true, false, PasswordOutcome::nothing, false},
    };
    for (const auto &c : cases) {
        // Names the row for all three checks below.
        SCOPED_TRACE(testing::Message() << c.lockEnabled << c.fieldEmpty << c.keepStored);
        EXPECT_EQ(passwordOutcome(c.lockEnabled, c.fieldEmpty, c.keepStored), c.outcome);
        // OK must be enabled exactly when there is an outcome to carry out, so the two functions
        // have to change together.
        EXPECT_EQ(canSavePassword(c.lockEnabled, c.fieldEmpty, c.keepStored),
            c.outcome != PasswordOutcome::nothing);
        EXPECT_EQ(showsPasswordClear(c.fieldEmpty, c.keepStored), c.clearShown);
    }
}

// After trimming and at most one leading #, exactly six hex digits must remain. "0x2E9A" and
// "+2E9AA" are six characters long and a general number conversion could take them, so a length
// check alone is not enough.
TEST(SettingsRulesTest, HexCodesReadAsOpaqueColours)
{
    const struct
    {
        const char *text;
        std::optional<quint32> argb;
    } cases[] = {
        {"2E9AA5", 0xFF2E9AA5u},
        {"2e9aa5", 0xFF2E9AA5u},
        {"#2E9AA5", 0xFF2E9AA5u},
        {" #000000 ", 0xFF000000u},
        {"FFFFFF", 0xFFFFFFFFu},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"2E9AA", std::nullopt},
        {"2E9AA5F", std::nullopt},
        {"FF2E9AA5", std::nullopt}, // alpha is not part of the code
        {"0x2E9A", std::nullopt},
        {"+2E9AA", std::nullopt},
        {"GGGGGG", std::nullopt},
        {"##2E9AA5", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<ArgbColor> parsed = parseHexColor(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed ? std::optional<quint32>(parsed->argb) : std::nullopt, c.argb) << c.text;
    }
    // Writing drops the alpha and pads with zeros to six upper-case digits. 0x80000A0B becomes
    // "000A0B", which would read back as the opaque 0xFF000A0B.
    EXPECT_EQ(hexCodeOf(ArgbColor {0xFF2E9AA5u}), QStringLiteral("2E9AA5"));
    EXPECT_EQ(hexCodeOf(ArgbColor {0x80000A0Bu}), QStringLiteral("000A0B"));
}

// An unset colour stands for the dynamic one.
TEST(SettingsRulesTest, AccentRowNamesAndTheColourShown)
{
    const ArgbColor custom {0xFF123456u};
    const ArgbColor platform {0xFF654321u};
    EXPECT_EQ(accentKindOf(std::nullopt), AccentKind::dynamic);
    EXPECT_EQ(accentKindOf(kDefaultPrimaryColor), AccentKind::defaultColor);
    EXPECT_EQ(accentKindOf(custom), AccentKind::custom);

    // The stored colour wins, then the platform's, then the default.
    EXPECT_EQ(accentColorShown(custom, platform), custom);
    EXPECT_EQ(accentColorShown(std::nullopt, platform), platform);
    EXPECT_EQ(accentColorShown(std::nullopt, std::nullopt), kDefaultPrimaryColor);

    // Switching dynamic colour on forgets the custom colour, so switching it off again gives the
    // default and not 0xFF123456.
    EXPECT_EQ(toggledDynamicColor(std::nullopt), kDefaultPrimaryColor);
    EXPECT_EQ(toggledDynamicColor(custom), std::nullopt);
}

TEST(SettingsRulesTest, PaletteSwatchesAreFoundByAnyOfTheirShades)
{
    const QList<AccentSwatch> &palette = accentPalette();
    // An empty palette would let the loop pass without checking anything and leave palette.first()
    // below with no element.
    ASSERT_FALSE(palette.isEmpty());
    for (qsizetype i = 0; i < palette.size(); ++i) {
        const AccentSwatch &swatch = palette.at(i);
        EXPECT_TRUE(swatch.shades.contains(swatch.main)) << i;
        for (ArgbColor shade : swatch.shades) {
            const int found = accentSwatchOf(shade);
            // Stops the test here, since -1 must not reach palette.at() on the next line.
            ASSERT_GE(found, 0) << hexCodeOf(shade).toStdString();
            EXPECT_TRUE(palette.at(found).shades.contains(shade));
            EXPECT_LE(found, i) << "the first swatch holding a shade is the one found";
        }
    }
    // Not in the palette, and a palette colour that is not opaque.
    EXPECT_EQ(accentSwatchOf(kDefaultPrimaryColor), -1);
    // Keeps the red, green and blue of a real swatch and swaps the alpha for 0x80, so only the
    // opacity can make the lookup fail.
    const ArgbColor translucent {(palette.first().main.argb & 0xFFFFFFu) | 0x80000000u};
    EXPECT_EQ(accentSwatchOf(translucent), -1);
}

} // namespace
