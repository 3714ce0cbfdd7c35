#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace parcelo {

// A locale as the operating system reports it: language, optional script and country.
// The language code is canonical: legacy codes ("iw", "in", ...) are replaced on
// construction, so "in-ID" names Indonesian like "id-ID" does.
struct PlatformLocale
{
    QString languageCode;
    std::optional<QString> scriptCode;
    std::optional<QString> countryCode;

    PlatformLocale() = default;
    PlatformLocale(QString language, std::optional<QString> script = std::nullopt,
        std::optional<QString> country = std::nullopt);

    // Reads a BCP 47 or POSIX-style name ("zh-Hant-TW", "de_AT", "sr-Latn"); extensions
    // and variants after the region are ignored.
    static PlatformLocale fromName(const QString &name);

    bool operator==(const PlatformLocale &) const = default;
};

// The current language code for a deprecated one, or the code unchanged.
QString canonicalLanguageCode(const QString &code);

// The device's preferred locales, most preferred first.
using DeviceLocalesProvider = std::function<QList<PlatformLocale>()>;

// Reads QLocale::uiLanguages() of the system locale.
QList<PlatformLocale> systemPreferredLocales();

} // namespace parcelo
