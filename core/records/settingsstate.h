#pragma once

#include "core/settings/argbcolor.h"
#include "core/settings/thememode.h"

#include <QString>
#include <optional>

namespace parcelo {

// The user's settings: 25 fields in their fixed order. The member initialisers are the
// values of a store that holds none of the keys. Copy with changes: copy the record and
// assign the fields to change (an optional field is cleared by assigning std::nullopt);
// splitSize is carried but never changed.
struct SettingsState
{
    QString deviceName = QStringLiteral("My Device");
    int port = 41284;
    bool multicastScan = true;
    bool mdnsScan = true;
    QString multicastGroup = QStringLiteral("224.0.0.192");
    std::optional<int> multicastPort; // absent: the UDP port follows port
    bool fullNetScan = true;
    std::optional<QString> scanIpRange;
    ThemeMode themeMode = ThemeMode::system;
    std::optional<ArgbColor> primaryColor;
    std::optional<QString> locale; // tag of an interface language; absent: follow the device
    bool autostart = false;
    bool closeToTray = true;
    std::optional<QString> passwordHash; // lower-case hex SHA-1; never shown in the text form
    bool passwordNum = false; // the password is a PIN (ASCII digits only)
    bool filePreviews = true;
    bool gridView = true;
    bool uploadGridView = true;
    bool deleteSaved = false;
    bool overwriteExisting = false;
    bool uploadInfo = true;
    bool blockUnpaired = false;
    bool hideUnpaired = false;
    qint64 hideDeviceTypes = 0; // bit i hides the DeviceType of index i
    double splitSize = 236.0;

    bool operator==(const SettingsState &) const = default;
};

// "SettingsState(deviceName: ..., ...)"; the network information page shows it as the
// settings dump, so it must start with the record name and "(".
QString toString(const SettingsState &state);

} // namespace parcelo
