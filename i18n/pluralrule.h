#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace parcelo {

// The texts one counted entry supplies, by plural category; other is always there.
struct PluralForms
{
    std::optional<QString> zero;
    std::optional<QString> one;
    std::optional<QString> two;
    std::optional<QString> few;
    std::optional<QString> many;
    QString other;
};

// A cardinal plural rule: picks the text for a count among the forms supplied.
using PluralRule = std::function<QString(qint64 count, const PluralForms &forms)>;

// 0 takes zero, 1 takes one, everything else other; a missing form falls back to other.
// Start-up gives this rule to every language without a rule of its own.
QString genericPluralRule(qint64 count, const PluralForms &forms);

// The built-in rule for a language code. Codes without one print a warning to the
// console and get the generic rule.
PluralRule pluralResolverFor(const QString &languageCode);

} // namespace parcelo
