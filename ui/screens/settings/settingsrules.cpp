/*
 * Holds the settings page's rules as free functions over plain values: reading the network
 * dialog's texts, deciding what a password field means, converting colours to and from hex codes
 * and finding them in a fixed palette. They store and show nothing themselves; SettingsController
 * calls them and acts on the results. Colours are compared as whole ARGB values, so a palette
 * lookup needs the opaque form that parseHexColor makes. Patterns and lists are function-local
 * statics, built on first use and shared by later calls.
 */
#include "settingsrules.h"

#include "net/discovery/iprange.h"

#include <QRegularExpression>
#include <QStringList>

namespace parcelo {

namespace {

// Stands in for a port field that cannot be read. The multicast port has no such fallback and
// stays empty instead.
constexpr int kFallbackPort = 41284;

// Reads a decimal port from 1 to 65535, with spaces around it allowed: " 8080 " gives 8080, while
// "0", "65536", "80a" and an empty text give none. A number too large for int clears ok and is
// refused as well.
std::optional<int> portOf(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || value < 1 || value > 65535)
        return std::nullopt;
    return value;
}

} // namespace

NetworkDialogValues readNetworkDialog(
    const QString &portText, const QString &groupText, const QString &rangeText)
{
    NetworkDialogValues values;
    values.port = portOf(portText).value_or(kFallbackPort);
    // split gives at least one piece even for an empty text, so constFirst always has something to
    // return. "group:5000" gives the group and port 5000; an unreadable port counts like a missing
    // one, and pieces after the second are ignored.
    const QStringList pieces = groupText.trimmed().split(QLatin1Char(':'));
    values.group = pieces.constFirst();
    if (pieces.size() >= 2)
        values.multicastPort = portOf(pieces.at(1));
    // Only trimmed here; isAcceptedIpRange judges it later, so that a bad range does not hold back
    // the other fields.
    values.range = rangeText.trimmed();
    return values;
}

// The reverse of the split in readNetworkDialog: the group alone, or group and port joined by a
// colon, so an unchanged field reads back as the same two values.
QString multicastGroupText(const SettingsState &settings)
{
    if (!settings.multicastPort)
        return settings.multicastGroup;
    return settings.multicastGroup + QLatin1Char(':') + QString::number(*settings.multicastPort);
}

bool isMulticastGroup(const QString &group)
{
    // Anchored at both ends, so a host name or a group with a port still attached does not match.
    // The pattern checks only the number of digits and lets 999 through, hence the loop below.
    static const QRegularExpression dotted(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = dotted.match(group);
    if (!match.hasMatch())
        return false;
    // Capture 0 is the whole match, so the four parts are 1 to 4.
    for (int i = 1; i <= 4; ++i) {
        if (match.captured(i).toInt() > 255)
            return false;
    }
    const int first = match.captured(1).toInt();
    // IPv4 multicast is the block whose first part runs from 224 to 239: 224 and 239 pass, 223 and
    // 240 do not.
    return first >= 224 && first <= 239;
}

bool isAcceptedIpRange(const QString &range)
{
    // Empty means that no range is set and is accepted without asking the parser.
    return range.isEmpty() || parseIpRange(range).has_value();
}

// The order of the checks decides: a lock switched off removes the password whatever was typed,
// and typed text wins over keepStored. With the lock on and the field empty, keepStored true gives
// keep and false gives nothing.
PasswordOutcome passwordOutcome(bool lockEnabled, bool fieldEmpty, bool keepStored)
{
    if (!lockEnabled)
        return PasswordOutcome::remove;
    if (!fieldEmpty)
        return PasswordOutcome::store;
    return keepStored ? PasswordOutcome::keep : PasswordOutcome::nothing;
}

std::optional<ArgbColor> parseHexColor(const QString &text)
{
    // Exactly six digits, with or without #: the short form "#FFF" and eight digits with alpha are
    // both refused.
    static const QRegularExpression code(QStringLiteral("^#?([0-9A-Fa-f]{6})$"));
    const QRegularExpressionMatch match = code.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern has ensured six hex digits, so the conversion cannot fail: "2e9aa5" gives
    // 0xFF2E9AA5, always opaque.
    return ArgbColor {0xFF000000u | match.captured(1).toUInt(nullptr, 16)};
}

QString hexCodeOf(ArgbColor color)
{
    // Drops the alpha and pads to six digits: 0xFF00BCD4 gives "00BCD4", where without the fill it
    // would be "BCD4", which parseHexColor refuses.
    return QStringLiteral("%1").arg(color.argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

AccentKind accentKindOf(std::optional<ArgbColor> stored)
{
    if (!stored)
        return AccentKind::dynamic;
    // A stored default colour is not the same as no colour: it stays fixed, while with none stored
    // the platform's colour is shown when there is one.
    return *stored == kDefaultPrimaryColor ? AccentKind::defaultColor : AccentKind::custom;
}

ArgbColor accentColorShown(std::optional<ArgbColor> stored, std::optional<ArgbColor> dynamicSeed)
{
    if (stored)
        return *stored;
    // The default is the last resort, for a platform that gives no colour of its own.
    return dynamicSeed.value_or(kDefaultPrimaryColor);
}

// Any stored colour is dropped, a custom one too, so toggling twice ends at the default colour and
// does not bring the custom one back.
std::optional<ArgbColor> toggledDynamicColor(std::optional<ArgbColor> stored)
{
    if (stored)
        return std::nullopt;
    return kDefaultPrimaryColor;
}

const QList<AccentSwatch> &accentPalette()
{
    // Each entry is main colour, shades, name. Primary swatches have ten shades with the main one
    // sixth, accent swatches four with the main one second; accentShadeName tells the two kinds
    // apart by that count. The position in this list is the index accentSwatchOf returns (Blue is
    // 5), so moving an entry changes it.
    static const QList<AccentSwatch> palette {
        {{0xFFF44336u},
            {{0xFFFFEBEEu}, {0xFFFFCDD2u}, {0xFFEF9A9Au}, {0xFFE57373u}, {0xFFEF5350u},
                {0xFFF44336u}, {0xFFE53935u}, {0xFFD32F2Fu}, {0xFFC62828u}, {0xFFB71C1Cu}},
            QStringLiteral("Red")},
        {{0xFFE91E63u},
            {{0xFFFCE4ECu}, {0xFFF8BBD0u}, {0xFFF48FB1u}, {0xFFF06292u}, {0xFFEC407Au},
                {0xFFE91E63u}, {0xFFD81B60u}, {0xFFC2185Bu}, {0xFFAD1457u}, {0xFF880E4Fu}},
            QStringLiteral("Pink")},
        {{0xFF9C27B0u},
            {{0xFFF3E5F5u}, {0xFFE1BEE7u}, {0xFFCE93D8u}, {0xFFBA68C8u}, {0xFFAB47BCu},
                {0xFF9C27B0u}, {0xFF8E24AAu}, {0xFF7B1FA2u}, {0xFF6A1B9Au}, {0xFF4A148Cu}},
            QStringLiteral("Purple")},
        {{0xFF673AB7u},
            {{0xFFEDE7F6u}, {0xFFD1C4E9u}, {0xFFB39DDBu}, {0xFF9575CDu}, {0xFF7E57C2u},
                {0xFF673AB7u}, {0xFF5E35B1u}, {0xFF512DA8u}, {0xFF4527A0u}, {0xFF311B92u}},
            QStringLiteral("Deep Purple")},
        {{0xFF3F51B5u},
            {{0xFFE8EAF6u}, {0xFFC5CAE9u}, {0xFF9FA8DAu}, {0xFF7986CBu}, {0xFF5C6BC0u},
                {0xFF3F51B5u}, {0xFF3949ABu}, {0xFF303F9Fu}, {0xFF283593u}, {0xFF1A237Eu}},
            QStringLiteral("Indigo")},
        {{0xFF2196F3u},
            {{0xFFE3F2FDu}, {0xFFBBDEFBu}, {0xFF90CAF9u}, {0xFF64B5F6u}, {0xFF42A5F5u},
                {0xFF2196F3u}, {0xFF1E88E5u}, {0xFF1976D2u}, {0xFF1565C0u}, {0xFF0D47A1u}},
            QStringLiteral("Blue")},
        {{0xFF03A9F4u},
            {{0xFFE1F5FEu}, {0xFFB3E5FCu}, {0xFF81D4FAu}, {0xFF4FC3F7u}, {0xFF29B6F6u},
                {0xFF03A9F4u}, {0xFF039BE5u}, {0xFF0288D1u}, {0xFF0277BDu}, {0xFF01579Bu}},
            QStringLiteral("Light Blue")},
        {{0xFF00BCD4u},
            {{0xFFE0F7FAu}, {0xFFB2EBF2u}, {0xFF80DEEAu}, {0xFF4DD0E1u}, {0xFF26C6DAu},
                {0xFF00BCD4u}, {0xFF00ACC1u}, {0xFF0097A7u}, {0xFF00838Fu}, {0xFF006064u}},
            QStringLiteral("Cyan")},
        {{0xFF009688u},
            {{0xFFE0F2F1u}, {0xFFB2DFDBu}, {0xFF80CBC4u}, {0xFF4DB6ACu}, {0xFF26A69Au},
                {0xFF009688u}, {0xFF00897Bu}, {0xFF00796Bu}, {0xFF00695Cu}, {0xFF004D40u}},
            QStringLiteral("Teal")},
        {{0xFF4CAF50u},
            {{0xFFE8F5E9u}, {0xFFC8E6C9u}, {0xFFA5D6A7u}, {0xFF81C784u}, {0xFF66BB6Au},
                {0xFF4CAF50u}, {0xFF43A047u}, {0xFF388E3Cu}, {0xFF2E7D32u}, {0xFF1B5E20u}},
            QStringLiteral("Green")},
        {{0xFF8BC34Au},
            {{0xFFF1F8E9u}, {0xFFDCEDC8u}, {0xFFC5E1A5u}, {0xFFAED581u}, {0xFF9CCC65u},
                {0xFF8BC34Au}, {0xFF7CB342u}, {0xFF689F38u}, {0xFF558B2Fu}, {0xFF33691Eu}},
            QStringLiteral("Light Green")},
        {{0xFFCDDC39u},
            {{0xFFF9FBE7u}, {0xFFF0F4C3u}, {0xFFE6EE9Cu}, {0xFFDCE775u}, {0xFFD4E157u},
                {0xFFCDDC39u}, {0xFFC0CA33u}, {0xFFAFB42Bu}, {0xFF9E9D24u}, {0xFF827717u}},
            QStringLiteral("Lime")},
        {{0xFFFFEB3Bu},
            {{0xFFFFFDE7u}, {0xFFFFF9C4u}, {0xFFFFF59Du}, {0xFFFFF176u}, {0xFFFFEE58u},
                {0xFFFFEB3Bu}, {0xFFFDD835u}, {0xFFFBC02Du}, {0xFFF9A825u}, {0xFFF57F17u}},
            QStringLiteral("Yellow")},
        {{0xFFFFC107u},
            {{0xFFFFF8E1u}, {0xFFFFECB3u}, {0xFFFFE082u}, {0xFFFFD54Fu}, {0xFFFFCA28u},
                {0xFFFFC107u}, {0xFFFFB300u}, {0xFFFFA000u}, {0xFFFF8F00u}, {0xFFFF6F00u}},
            QStringLiteral("Amber")},
        {{0xFFFF9800u},
            {{0xFFFFF3E0u}, {0xFFFFE0B2u}, {0xFFFFCC80u}, {0xFFFFB74Du}, {0xFFFFA726u},
                {0xFFFF9800u}, {0xFFFB8C00u}, {0xFFF57C00u}, {0xFFEF6C00u}, {0xFFE65100u}},
            QStringLiteral("Orange")},
        {{0xFFFF5722u},
            {{0xFFFBE9E7u}, {0xFFFFCCBCu}, {0xFFFFAB91u}, {0xFFFF8A65u}, {0xFFFF7043u},
                {0xFFFF5722u}, {0xFFF4511Eu}, {0xFFE64A19u}, {0xFFD84315u}, {0xFFBF360Cu}},
            QStringLiteral("Deep Orange")},
        {{0xFF795548u},
            {{0xFFEFEBE9u}, {0xFFD7CCC8u}, {0xFFBCAAA4u}, {0xFFA1887Fu}, {0xFF8D6E63u},
                {0xFF795548u}, {0xFF6D4C41u}, {0xFF5D4037u}, {0xFF4E342Eu}, {0xFF3E2723u}},
            QStringLiteral("Brown")},
        {{0xFF607D8Bu},
            {{0xFFECEFF1u}, {0xFFCFD8DCu}, {0xFFB0BEC5u}, {0xFF90A4AEu}, {0xFF78909Cu},
                {0xFF607D8Bu}, {0xFF546E7Au}, {0xFF455A64u}, {0xFF37474Fu}, {0xFF263238u}},
            QStringLiteral("Blue Grey")},
        {{0xFFFF5252u}, {{0xFFFF8A80u}, {0xFFFF5252u}, {0xFFFF1744u}, {0xFFD50000u}},
            QStringLiteral("Red Accent")},
        {{0xFFFF4081u}, {{0xFFFF80ABu}, {0xFFFF4081u}, {0xFFF50057u}, {0xFFC51162u}},
            QStringLiteral("Pink Accent")},
        {{0xFFE040FBu}, {{0xFFEA80FCu}, {0xFFE040FBu}, {0xFFD500F9u}, {0xFFAA00FFu}},
            QStringLiteral("Purple Accent")},
        {{0xFF7C4DFFu}, {{0xFFB388FFu}, {0xFF7C4DFFu}, {0xFF651FFFu}, {0xFF6200EAu}},
            QStringLiteral("Deep Purple Accent")},
        {{0xFF536DFEu}, {{0xFF8C9EFFu}, {0xFF536DFEu}, {0xFF3D5AFEu}, {0xFF304FFEu}},
            QStringLiteral("Indigo Accent")},
        {{0xFF448AFFu}, {{0xFF82B1FFu}, {0xFF448AFFu}, {0xFF2979FFu}, {0xFF2962FFu}},
            QStringLiteral("Blue Accent")},
        {{0xFF40C4FFu}, {{0xFF80D8FFu}, {0xFF40C4FFu}, {0xFF00B0FFu}, {0xFF0091EAu}},
            QStringLiteral("Light Blue Accent")},
        {{0xFF18FFFFu}, {{0xFF84FFFFu}, {0xFF18FFFFu}, {0xFF00E5FFu}, {0xFF00B8D4u}},
            QStringLiteral("Cyan Accent")},
        {{0xFF64FFDAu}, {{0xFFA7FFEBu}, {0xFF64FFDAu}, {0xFF1DE9B6u}, {0xFF00BFA5u}},
            QStringLiteral("Teal Accent")},
        {{0xFF69F0AEu}, {{0xFFB9F6CAu}, {0xFF69F0AEu}, {0xFF00E676u}, {0xFF00C853u}},
            QStringLiteral("Green Accent")},
        {{0xFFB2FF59u}, {{0xFFCCFF90u}, {0xFFB2FF59u}, {0xFF76FF03u}, {0xFF64DD17u}},
            QStringLiteral("Light Green Accent")},
        {{0xFFEEFF41u}, {{0xFFF4FF81u}, {0xFFEEFF41u}, {0xFFC6FF00u}, {0xFFAEEA00u}},
            QStringLiteral("Lime Accent")},
        {{0xFFFFFF00u}, {{0xFFFFFF8Du}, {0xFFFFFF00u}, {0xFFFFEA00u}, {0xFFFFD600u}},
            QStringLiteral("Yellow Accent")},
        {{0xFFFFD740u}, {{0xFFFFE57Fu}, {0xFFFFD740u}, {0xFFFFC400u}, {0xFFFFAB00u}},
            QStringLiteral("Amber Accent")},
        {{0xFFFFAB40u}, {{0xFFFFD180u}, {0xFFFFAB40u}, {0xFFFF9100u}, {0xFFFF6D00u}},
            QStringLiteral("Orange Accent")},
        {{0xFFFF6E40u}, {{0xFFFF9E80u}, {0xFFFF6E40u}, {0xFFFF3D00u}, {0xFFDD2C00u}},
            QStringLiteral("Deep Orange Accent")},
    };
    return palette;
}

QString accentShadeName(const AccentSwatch &swatch, qsizetype shade)
{
    // The Material numbering: shades 50 to 900 of a primary swatch, 100, 200, 400 and 700
    // of an accent swatch.
    static const QList<int> primary {50, 100, 200, 300, 400, 500, 600, 700, 800, 900};
    static const QList<int> accent {100, 200, 400, 700};
    // Ten shades select the primary numbers and any other count the accent ones, so a swatch of a
    // new size would need its own list here.
    const QList<int> &numbers = swatch.shades.size() == primary.size() ? primary : accent;
    // An index outside the numbers or the shades gives the bare swatch name instead of reading
    // past a list.
    if (shade < 0 || shade >= numbers.size() || shade >= swatch.shades.size())
        return swatch.name;
    // Shade 5 of Blue becomes "Blue 500", and shade 1 of Red Accent "Red Accent 200".
    return swatch.name + QLatin1Char(' ') + QString::number(numbers.at(shade));
}

int accentSwatchOf(ArgbColor color)
{
    const QList<AccentSwatch> &palette = accentPalette();
    // The first swatch that holds the colour wins. Only the shades are searched, which is enough
    // because each main colour is among its own shades: 0xFF2196F3 gives 5.
    for (qsizetype i = 0; i < palette.size(); ++i) {
        if (palette.at(i).shades.contains(color))
            return int(i);
    }
    return -1;
}

const QList<ThemeMode> &themeModeOrder()
{
    // The position here, not the enum's own value, is what the page sees as themeIndex, so the
    // order must match the selector's.
    static const QList<ThemeMode> order {ThemeMode::light, ThemeMode::system, ThemeMode::dark};
    return order;
}

} // namespace parcelo
