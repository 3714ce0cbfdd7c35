#include "settingsrules.h"

#include "net/discovery/iprange.h"

#include <QRegularExpression>
#include <QStringList>

namespace parcelo {

namespace {

constexpr int kFallbackPort = 41284;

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
    const QStringList pieces = groupText.trimmed().split(QLatin1Char(':'));
    values.group = pieces.constFirst();
    if (pieces.size() >= 2)
        values.multicastPort = portOf(pieces.at(1));
    values.range = rangeText.trimmed();
    return values;
}

QString multicastGroupText(const SettingsState &settings)
{
    if (!settings.multicastPort)
        return settings.multicastGroup;
    return settings.multicastGroup + QLatin1Char(':') + QString::number(*settings.multicastPort);
}

bool isMulticastGroup(const QString &group)
{
    static const QRegularExpression dotted(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = dotted.match(group);
    if (!match.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i) {
        if (match.captured(i).toInt() > 255)
            return false;
    }
    const int first = match.captured(1).toInt();
    return first >= 224 && first <= 239;
}

bool isAcceptedIpRange(const QString &range)
{
    return range.isEmpty() || parseIpRange(range).has_value();
}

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
    static const QRegularExpression code(QStringLiteral("^#?([0-9A-Fa-f]{6})$"));
    const QRegularExpressionMatch match = code.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return ArgbColor {0xFF000000u | match.captured(1).toUInt(nullptr, 16)};
}

QString hexCodeOf(ArgbColor color)
{
    return QStringLiteral("%1").arg(color.argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

AccentKind accentKindOf(std::optional<ArgbColor> stored)
{
    if (!stored)
        return AccentKind::dynamic;
    return *stored == kDefaultPrimaryColor ? AccentKind::defaultColor : AccentKind::custom;
}

ArgbColor accentColorShown(std::optional<ArgbColor> stored, std::optional<ArgbColor> dynamicSeed)
{
    if (stored)
        return *stored;
    return dynamicSeed.value_or(kDefaultPrimaryColor);
}

std::optional<ArgbColor> toggledDynamicColor(std::optional<ArgbColor> stored)
{
    if (stored)
        return std::nullopt;
    return kDefaultPrimaryColor;
}

const QList<ThemeMode> &themeModeOrder()
{
    static const QList<ThemeMode> order {ThemeMode::light, ThemeMode::system, ThemeMode::dark};
    return order;
}

} // namespace parcelo
