#pragma once

#include <QString>
#include <QStringList>

namespace parcelo {

// The language tags of the interface languages in their declared order ("en" first,
// then "ar", ..., "zh-Hans", "zh-Hant"): the language code, then "-" and the script code
// when there is one. Core keeps only the tags; the language list itself belongs to the
// translations layer, which maps each tag to its language.
const QStringList &interfaceLanguageTags();

// True when the text is one of those tags exactly (case-sensitive).
bool isInterfaceLanguageTag(const QString &tag);

// "AppLocale.zhHans" for "zh-Hans": the text form of the language a tag names.
QString localeTagText(const QString &tag);

} // namespace parcelo
