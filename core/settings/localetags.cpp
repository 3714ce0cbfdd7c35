/*
 * Keeps the interface language tags in one shared list, tests texts against it, and turns a tag
 * into its text form.
 */
#include "core/settings/localetags.h"

namespace parcelo {

const QStringList &interfaceLanguageTags()
{
    // Built on the first call and shared afterwards, so callers may keep the returned reference.
    static const QStringList tags {
        QStringLiteral("en"),
        QStringLiteral("ar"),
        QStringLiteral("cs"),
        QStringLiteral("de"),
        QStringLiteral("el"),
        QStringLiteral("es"),
        QStringLiteral("fi"),
        QStringLiteral("fr"),
        QStringLiteral("id"),
        QStringLiteral("it"),
        QStringLiteral("ja"),
        QStringLiteral("ko"),
        QStringLiteral("nl"),
        QStringLiteral("pl"),
        QStringLiteral("pt"),
        QStringLiteral("ro"),
        QStringLiteral("ru"),
        QStringLiteral("sv"),
        QStringLiteral("tr"),
        QStringLiteral("uk"),
        QStringLiteral("zh-Hans"),
        QStringLiteral("zh-Hant"),
    };
    return tags;
}

bool isInterfaceLanguageTag(const QString &tag)
{
    return interfaceLanguageTags().contains(tag);
}

QString localeTagText(const QString &tag)
{
    QString name = tag;
    // Membership is not checked here: a tag outside the list is formatted the same way.
    name.remove(u'-');
    return u"AppLocale." + name;
}

} // namespace parcelo
