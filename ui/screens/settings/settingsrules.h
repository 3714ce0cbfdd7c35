#pragma once

#include "core/records/settingsstate.h"
#include "core/settings/argbcolor.h"
#include "core/settings/thememode.h"

#include <QList>
#include <QString>
#include <optional>

namespace parcelo {

// ---- Port and discovery dialog -----------------------------------------------------------

// What the port and discovery dialog's three fields mean.
struct NetworkDialogValues
{
    int port = 41284; // an unreadable port or one outside 1..65535 gives 41284
    QString group; // the group as typed (trimmed), before the multicast check
    std::optional<int> multicastPort; // after the first ":", when it is a port
    QString range; // trimmed; empty: no range
    bool operator==(const NetworkDialogValues &) const = default;
};

NetworkDialogValues readNetworkDialog(
    const QString &portText, const QString &groupText, const QString &rangeText);

// The group field's text as the dialog opens: the group, with ":port" when one is stored.
QString multicastGroupText(const SettingsState &settings);

// True for a dotted IPv4 address in 224.0.0.0/4: announcements to anything else would go
// to one host, or nowhere.
bool isMulticastGroup(const QString &group);

// Whether a trimmed range text can be stored: an empty one (no range) or one the scan
// reads, within the scan's size bound.
bool isAcceptedIpRange(const QString &range);

// ---- Receive password dialog -------------------------------------------------------------

enum class PasswordOutcome {
    nothing, // OK is disabled: the lock is on, no text and nothing stored to keep
    remove, // the lock is off: the stored password goes
    keep, // the lock is on, no text, the stored one is kept
    store, // the lock is on and a text was typed: it becomes the password
};

PasswordOutcome passwordOutcome(bool lockEnabled, bool fieldEmpty, bool keepStored);
inline bool canSavePassword(bool lockEnabled, bool fieldEmpty, bool keepStored)
{
    return passwordOutcome(lockEnabled, fieldEmpty, keepStored) != PasswordOutcome::nothing;
}
// The Clear button shows unless the field is empty and nothing stored is kept.
inline bool showsPasswordClear(bool fieldEmpty, bool keepStored)
{
    return !fieldEmpty || keepStored;
}

// ---- Accent colour -------------------------------------------------------------------------

// "2E9AA5", "#2e9aa5" (blanks around allowed): an opaque colour. Nothing for any other text.
std::optional<ArgbColor> parseHexColor(const QString &text);
// Six upper-case hexadecimal digits, red, green, blue: "2E9AA5".
QString hexCodeOf(ArgbColor color);

enum class AccentKind { dynamic, defaultColor, custom };
AccentKind accentKindOf(std::optional<ArgbColor> stored);

// The colour the picker and the Settings swatch show: the stored one, else the platform's
// accent colour, else the default.
ArgbColor accentColorShown(std::optional<ArgbColor> stored, std::optional<ArgbColor> dynamicSeed);

// "Dynamic color" ticked (no colour stored) stores the default; unticked removes the colour.
std::optional<ArgbColor> toggledDynamicColor(std::optional<ArgbColor> stored);

// One swatch of the accent colour picker's palette: the colour it shows, its shades and
// the palette's name for it ("Deep Purple", "Red Accent"), which screen readers say.
struct AccentSwatch
{
    ArgbColor main;
    QList<ArgbColor> shades;
    QString name;
};

// The picker's palette: the Material primary swatches (shades 50 to 900, the 500 shade as
// the swatch) followed by the accent swatches (shades 100, 200, 400, 700, the 200 shade as
// the swatch).
const QList<AccentSwatch> &accentPalette();
// A shade's name: the swatch's name and the shade's Material number ("Red 500",
// "Red Accent 200").
QString accentShadeName(const AccentSwatch &swatch, qsizetype shade);
// The index of the swatch one of whose shades is the colour, or -1.
int accentSwatchOf(ArgbColor color);

// ---- Theme -------------------------------------------------------------------------------

// The order of the theme selector: light, system, dark.
const QList<ThemeMode> &themeModeOrder();

} // namespace parcelo
