/*
 * Picks the text of a counted entry with one stateless function per language group, and maps a
 * language code to its function. A rule first sorts the count into a plural category, then reads
 * that form, and a form the entry lacks ends in the other text. The rules keep nothing between
 * calls, so a resolved rule can be stored and reused for any entry.
 */
#include "i18n/pluralrule.h"

#include <QTextStream>
#include <cstdlib>

namespace parcelo {

namespace {

using Form = std::optional<QString> PluralForms::*;

// The member pointer names the wanted category, so this one place handles the missing form and the
// rules need not test each optional themselves.
QString pick(const PluralForms &forms, Form form)
{
    const auto &text = forms.*form;
    return text ? *text : forms.other;
}

// Every built-in rule lets a supplied zero form win for 0.
bool zeroWins(qint64 n, const PluralForms &forms)
{
    return n == 0 && forms.zero.has_value();
}

// Only +1 is singular here; -1 takes other, unlike in swedishRule.
QString oneOrOther(qint64 n, const PluralForms &forms)
{
    if (zeroWins(n, forms))
        return *forms.zero;
    return n == 1 ? pick(forms, &PluralForms::one) : forms.other;
}

QString swedishRule(qint64 n, const PluralForms &forms)
{
    if (zeroWins(n, forms))
        return *forms.zero;
    return (n == 1 || n == -1) ? pick(forms, &PluralForms::one) : forms.other;
}

// The ranges are tested on the signed count itself, not on its last digit: 3 takes few, while 23
// and -3 take other.
QString czechRule(qint64 n, const PluralForms &forms)
{
    if (n == 0)
        return pick(forms, &PluralForms::zero);
    if (n == 1)
        return pick(forms, &PluralForms::one);
    if (n >= 2 && n <= 4)
        return pick(forms, &PluralForms::few);
    return forms.other;
}

QString frenchRule(qint64 n, const PluralForms &forms)
{
    // Zero reads as singular in French, so without a zero form it tries one before other.
    if (n == 0)
        return forms.zero ? *forms.zero : pick(forms, &PluralForms::one);
    if (n == 1)
        return pick(forms, &PluralForms::one);
    // Zero has returned already, so this matches only non-zero multiples: 2000000 takes many,
    // 1500000 takes other.
    if (n % 1000000 == 0)
        return pick(forms, &PluralForms::many);
    return forms.other;
}

// Russian and Ukrainian share the East Slavic rule.
QString eastSlavicRule(qint64 n, const PluralForms &forms)
{
    if (n == 0)
        return pick(forms, &PluralForms::zero);
    // The C++ remainder keeps the sign, so -21 % 10 would be -1 and match no case. With the
    // absolute value, -21 is treated as 21 and takes one.
    const qint64 a = std::llabs(n);
    const qint64 mod10 = a % 10;
    const qint64 mod100 = a % 100;
    if (mod10 == 1 && mod100 != 11)
        return pick(forms, &PluralForms::one);
    if (mod10 >= 2 && mod10 <= 4 && !(mod100 >= 12 && mod100 <= 14))
        return pick(forms, &PluralForms::few);
    // Takes the teens that the two tests above exclude: 12 ends in 2, but its mod100 of 12 keeps
    // it out of few and brings it here.
    if (mod10 == 0 || mod10 >= 5 || (mod100 >= 11 && mod100 <= 14))
        return pick(forms, &PluralForms::many);
    return forms.other;
}

QString polishRule(qint64 n, const PluralForms &forms)
{
    if (zeroWins(n, forms))
        return *forms.zero;
    const qint64 a = std::llabs(n);
    const qint64 mod10 = a % 10;
    const qint64 mod100 = a % 100;
    // Compares the whole number, not the last digit, so 21 takes many here although eastSlavicRule
    // gives it one.
    if (a == 1)
        return pick(forms, &PluralForms::one);
    if (mod10 >= 2 && mod10 <= 4 && !(mod100 >= 12 && mod100 <= 14))
        return pick(forms, &PluralForms::few);
    return pick(forms, &PluralForms::many);
}

QString arabicRule(qint64 n, const PluralForms &forms)
{
    const qint64 a = std::llabs(n);
    const qint64 mod100 = a % 100;
    if (a == 0)
        return pick(forms, &PluralForms::zero);
    if (a == 1)
        return pick(forms, &PluralForms::one);
    if (a == 2)
        return pick(forms, &PluralForms::two);
    // Uses the last two digits: 103 gives 3 and takes few, 111 gives 11 and takes many, while 100
    // to 102 match neither range and take other.
    if (mod100 >= 3 && mod100 <= 10)
        return pick(forms, &PluralForms::few);
    if (mod100 >= 11)
        return pick(forms, &PluralForms::many);
    return forms.other;
}

QString hebrewRule(qint64 n, const PluralForms &forms)
{
    if (zeroWins(n, forms))
        return *forms.zero;
    if (n == 1)
        return pick(forms, &PluralForms::one);
    if (n == 2)
        return pick(forms, &PluralForms::two);
    return forms.other;
}

// Languages without plural inflection (Japanese, Vietnamese).
QString otherOnlyRule(qint64 n, const PluralForms &forms)
{
    return zeroWins(n, forms) ? *forms.zero : forms.other;
}

} // namespace

QString genericPluralRule(qint64 count, const PluralForms &forms)
{
    if (count == 0)
        return pick(forms, &PluralForms::zero);
    if (count == 1)
        return pick(forms, &PluralForms::one);
    return forms.other;
}

// Codes are compared exactly, so pass the bare lower-case language code; "en-US" would get the
// generic rule.
PluralRule pluralResolverFor(const QString &languageCode)
{
    if (languageCode == u"en" || languageCode == u"de" || languageCode == u"es"
        || languageCode == u"it")
        return oneOrOther;
    if (languageCode == u"sv")
        return swedishRule;
    if (languageCode == u"cs")
        return czechRule;
    if (languageCode == u"fr")
        return frenchRule;
    if (languageCode == u"ru" || languageCode == u"uk")
        return eastSlavicRule;
    if (languageCode == u"pl")
        return polishRule;
    if (languageCode == u"ar")
        return arabicRule;
    if (languageCode == u"he")
        return hebrewRule;
    if (languageCode == u"ja" || languageCode == u"vi")
        return otherOnlyRule;
    // Printed on every call with an unlisted code, so callers should keep the returned rule
    // instead of resolving it for each text.
    QTextStream(stdout)
        << "Resolver for <lang = " << languageCode
        << "> not specified! Please configure it via LocaleSettings.setPluralResolver."
           " A fallback is used now.\n";
    return genericPluralRule;
}

} // namespace parcelo
