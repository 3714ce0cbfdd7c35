#pragma once

#include "i18n/applocale.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace parcelo {

// The translation sources embedded in the program ("assets/i18n/<tag>.json"). The
// language dialog exports them byte for byte so that a translation can be edited
// outside the program.
class TranslationAssets
{
public:
    // "assets/i18n/" + localeTag + ".json".
    static QString assetName(AppLocale locale);
    // The asset of the stored choice; no choice (following the device) exports English.
    static QString assetName(std::optional<AppLocale> choice)
    {
        return assetName(choice.value_or(AppLocale::en));
    }

    // The asset's bytes exactly as embedded, or nothing when it cannot be read.
    static std::optional<QByteArray> read(AppLocale locale);

    // The file name offered in the save dialog: "Parcelo (zh-Hans).json".
    static QString suggestedFileName(std::optional<AppLocale> choice);

    // Writes the asset of the choice to the path, creating or replacing the file.
    // Returns the failure's text, or nothing on success.
    static std::optional<QString> exportTo(std::optional<AppLocale> choice, const QString &path);
};

} // namespace parcelo
