/*
 * Checks how the Send page's view state is derived from the selection, the nearby devices, the
 * paired devices and the send settings. deriveSendViewState splits the devices into a visible and
 * a hidden list, and PairedLookup supplies the order and the per-device choice by fingerprint. The
 * helpers build small inputs, and results are compared as lists of IP addresses, so both
 * membership and order count.
 */
#include "ui/screens/send/sendviewstate.h"

#include <gtest/gtest.h>

using namespace parcelo;

namespace {

Device device(const char *ip, const char *fingerprint, DeviceType type = DeviceType::linux)
{
    Device d;
    d.ip = QLatin1String(ip);
    d.port = 53317;
    d.fingerprint = QLatin1String(fingerprint);
    d.alias = QString::fromLatin1(fingerprint).toUpper();
    d.deviceType = type;
    return d;
}

// The user's order is not a field here: it is the position in the list the favorites are put in.
// `withPairId` false leaves pairId unset, which must not make the device count as unpaired.
FavoriteDevice favorite(const char *fingerprint, bool hidden = false, bool withPairId = true)
{
    FavoriteDevice f;
    f.id = QStringLiteral("id-") + QLatin1String(fingerprint);
    f.fingerprint = QLatin1String(fingerprint);
    f.alias = QLatin1String(fingerprint);
    f.hideDevice = hidden;
    if (withPairId)
        f.pairId = QStringLiteral("peer-") + QLatin1String(fingerprint);
    return f;
}

// Devices are keyed by IP address, so two with the same address would collapse into one; the tests
// give every device its own.
NearbyDevicesState nearby(std::initializer_list<Device> devices)
{
    NearbyDevicesState state;
    for (const Device &d : devices)
        state.devices.insert(d.ip, d);
    return state;
}

QStringList ips(const QList<Device> &devices)
{
    QStringList list;
    for (const Device &d : devices)
        list.append(d.ip);
    return list;
}

TEST(SendViewState, PairedFirstInTheUsersOrderThenUnpairedInRegistryOrder)
{
    // Two unpaired devices and a paired one at list position 3.
    const QList<FavoriteDevice> favorites {
        favorite("p0"), favorite("p1"), favorite("p2"), favorite("c")};
    const auto view = deriveSendViewState({},
        nearby({device("10.0.0.1", "a"), device("10.0.0.2", "b"), device("10.0.0.3", "c")}),
        favorites, {});
    EXPECT_EQ(ips(view.visibleDevices), QStringList({"10.0.0.3", "10.0.0.1", "10.0.0.2"}));
    EXPECT_TRUE(view.hiddenDevices.isEmpty());

    const PairedLookup paired(favorites);
    // The address "x" belongs to no nearby device: the order depends on the fingerprint alone. "c"
    // is the fourth favorite, hence 3, and an unknown fingerprint gets the constant for unpaired
    // devices.
    EXPECT_EQ(paired.order(device("x", "c")), 3);
    EXPECT_EQ(paired.order(device("x", "a")), kUnpairedDeviceOrder);

    // Reordering the paired devices reorders the list.
    const auto reordered
        = deriveSendViewState({}, nearby({device("10.0.0.1", "p1"), device("10.0.0.2", "p0")}),
            {favorite("p0"), favorite("p1")}, {});
    EXPECT_EQ(ips(reordered.visibleDevices), QStringList({"10.0.0.2", "10.0.0.1"}));
}

TEST(SendViewState, EachHidingRule)
{
    // Five devices cover the combinations the rules tell apart: paired or not, hidden by its own
    // flag, of a hidden kind, and paired without a pairId.
    const NearbyDevicesState devices = nearby({device("10.0.0.1", "mac-paired", DeviceType::mac),
        device("10.0.0.2", "mac-unpaired", DeviceType::mac),
        device("10.0.0.3", "win-paired-hidden", DeviceType::windows),
        device("10.0.0.4", "lin-unpaired", DeviceType::linux),
        device("10.0.0.5", "and-paired-nopairid", DeviceType::android)});
    const QList<FavoriteDevice> favorites {favorite("mac-paired"),
        favorite("win-paired-hidden", /*hidden=*/true),
        favorite("and-paired-nopairid", false, /*withPairId=*/false)};
    // Hidden kinds are a bit mask in which a kind's enum value is its bit position, so one integer
    // setting holds any set of them.
    const qint64 macBit = qint64(1) << int(DeviceType::mac);
    const struct
    {
        const char *name;
        SendSettings settings;
        QStringList visible;
        QStringList hidden;
    } cases[] = {
        {"defaults: only the per-device choice hides", {},
            {"10.0.0.1", "10.0.0.5", "10.0.0.2", "10.0.0.4"}, {"10.0.0.3"}},
        {"mac hidden by kind, paired or not", {true, true, false, macBit}, {"10.0.0.5", "10.0.0.4"},
            {"10.0.0.1", "10.0.0.3", "10.0.0.2"}},
        {"hideUnpaired keeps paired ones, even without a pairId", {true, true, true, 0},
            {"10.0.0.1", "10.0.0.5"}, {"10.0.0.3", "10.0.0.2", "10.0.0.4"}},
    };
    for (const auto &c : cases) {
        const auto view = deriveSendViewState({}, devices, favorites, c.settings);
        EXPECT_EQ(ips(view.visibleDevices), c.visible) << c.name;
        EXPECT_EQ(ips(view.hiddenDevices), c.hidden) << c.name;
        // Together the lists must hold as many entries as there are devices, so a rule may move a
        // device between them but not drop it.
        EXPECT_EQ(view.visibleDevices.size() + view.hiddenDevices.size(), 5) << c.name;
    }
}

TEST(SendViewState, CarriesSelectionSettingsAndTheHiddenKindsInTypeOrder)
{
    CrossFile file;
    file.name = QStringLiteral("a.txt");
    NearbyDevicesState state;
    state.scanningNow = true;
    // android, linux and thisDevice (bits 0, 4 and 6)
    const auto view = deriveSendViewState({file}, state, {}, {false, false, false, 1 | 16 | 64});
    EXPECT_EQ(view.files.size(), 1);
    EXPECT_TRUE(view.scanningNow);
    EXPECT_FALSE(view.filePreviews);
    EXPECT_FALSE(view.uploadGridView);
    EXPECT_EQ(view.hiddenDeviceTypes,
        QList<DeviceType>({DeviceType::android, DeviceType::linux, DeviceType::thisDevice}));

    // Two paired entries with one fingerprint: the later one wins.
    const PairedLookup paired({favorite("x", true), favorite("x", false)});
    // The entries differ only in hideDevice, so false identifies the second one, and its order is
    // its own position, 1.
    EXPECT_FALSE(paired.find(QStringLiteral("x"))->hideDevice);
    EXPECT_EQ(paired.order(device("1", "x")), 1);
}

TEST(SendViewState, OnlyItsFourSettingsCount)
{
    SettingsState settings;
    // A snapshot taken before the changes. Port and device name are not part of it, so changing
    // them leaves it equal; toggling hideUnpaired makes it differ whatever the default was.
    const SendSettings before = SendSettings::of(settings);
    settings.port = 4000;
    settings.deviceName = QStringLiteral("Other");
    EXPECT_EQ(SendSettings::of(settings), before);
    settings.hideUnpaired = !settings.hideUnpaired;
    EXPECT_NE(SendSettings::of(settings), before);
}

} // namespace
