/*
 * Reads the translation files compiled into the program through Qt's resource system and copies
 * one of them to disk on request. Reading registers the resources first, so callers need no set-up
 * step.
 */
#include "i18n/translationassets.h"

#include <QFile>
#include <QSaveFile>

// Q_INIT_RESOURCE must be used outside any namespace. Calling it also makes the linker
// keep the resource object when the static library is linked into a test.
static void initTranslationResources()
{
    Q_INIT_RESOURCE(translations);
}

namespace parcelo {

namespace {

constexpr auto kProductName = "Parcelo";

void ensureResources()
{
    // A function-local static is initialised once, so the registration runs on the first read and
    // later calls skip it.
    static const bool done = [] {
        initTranslationResources();
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

QString TranslationAssets::assetName(AppLocale locale)
{
    return QStringLiteral("assets/i18n/") + localeTag(locale) + QStringLiteral(".json");
}

std::optional<QByteArray> TranslationAssets::read(AppLocale locale)
{
    ensureResources();
    QFile file(QStringLiteral(":/") + assetName(locale));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString TranslationAssets::suggestedFileName(std::optional<AppLocale> choice)
{
    return QString::fromLatin1(kProductName) + QStringLiteral(" (")
        + localeTag(choice.value_or(AppLocale::en)) + QStringLiteral(").json");
}

std::optional<QString> TranslationAssets::exportTo(
    std::optional<AppLocale> choice, const QString &path)
{
    const auto bytes = read(choice.value_or(AppLocale::en));
    if (!bytes)
        return QStringLiteral("Cannot read %1").arg(assetName(choice));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // After a short write, commit is not attempted and the temporary file is discarded.
    if (file.write(*bytes) != bytes->size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace parcelo
