/*
 * Holds the rules of the devices screens as free functions that keep no state and emit nothing:
 * names and filtering, address parsing, fingerprint grouping and page layout. Callers pass in
 * current values and call again when these change.
 */
#include "ui/screens/devices/devicerules.h"

#include "ui/shell/layout/layoutmetrics.h"

#include <algorithm>

namespace parcelo {

QString displayNameOf(const FavoriteDevice &device)
{
    return device.editedAlias.value_or(device.alias);
}

QList<Device> unpairedDevices(const NearbyDevicesState &nearby, const QList<FavoriteDevice> &paired)
{
    QList<Device> result;
    for (const Device &device : nearby.devices.values()) {
        const bool isPaired = std::any_of(paired.begin(), paired.end(),
            [&](const FavoriteDevice &f) { return f.fingerprint == device.fingerprint; });
        if (!isPaired)
            result.append(device);
    }
    return result;
}

std::optional<LookupAddress> parseLookupAddress(const QString &text, int configuredPort)
{
    if (text.isEmpty())
        return std::nullopt;
    const QStringList parts = text.split(u':');
    LookupAddress address {parts.at(0), configuredPort};
    if (parts.size() > 1) {
        bool ok = false;
        const int port = parts.at(1).toInt(&ok);
        if (ok)
            address.port = port;
    }
    return address;
}

QString groupedFingerprint(const QString &fingerprint)
{
    QString grouped;
    for (qsizetype i = 0; i < fingerprint.size(); i += 4) {
        // The space goes before every group but the first, so none trails: "ABCDEFGHIJ" becomes
        // "ABCD EFGH IJ".
        if (i > 0)
            grouped += u' ';
        grouped += fingerprint.mid(i, 4);
    }
    return grouped;
}

bool isPairingPageCompact(double pageHeight)
{
    // A page 605 high leaves 549 and is compact; 606 leaves 550 and is not.
    return pageHeight - 56 < 550;
}

DevicesListLayout devicesListLayout(double windowWidth, const PageInsets &insets)
{
    DevicesListLayout layout;
    layout.wide = !isCompactWidth(windowWidth);
    layout.cardStyle = layout.wide || insets.contentWidth >= 500;
    if (layout.cardStyle) {
        // The insets can widen the 16 px side padding but not shrink it: an inset of 0 gives 16,
        // one of 40 gives 40. Without cards all four sides stay 0.
        layout.left = std::max(16.0, insets.left);
        layout.right = std::max(16.0, insets.right);
        layout.top = layout.bottom = layout.wide ? 16 : 8;
    }
    return layout;
}

} // namespace parcelo
