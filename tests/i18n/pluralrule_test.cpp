/*
 * Checks which plural form a count selects, under the generic rule and under the rules of single
 * languages. The forms used here contain their own category names, so the text a rule returns
 * shows its choice. Each table pairs a count with a set of forms, because a rule's answer depends
 * on which forms exist as well as on the number.
 */
#include "i18n/pluralrule.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace parcelo;

namespace {

// Forms whose text names their own category, so a result shows which one was chosen.
PluralForms formsOf(std::initializer_list<const char *> categories)
{
    PluralForms f;
    f.other = QStringLiteral("other");
    for (const char *c : categories) {
        const QString name = QString::fromLatin1(c);
        if (name == u"zero")
            f.zero = name;
        if (name == u"one")
            f.one = name;
        if (name == u"two")
            f.two = name;
        if (name == u"few")
            f.few = name;
        if (name == u"many")
            f.many = name;
    }
    return f;
}

const PluralForms kArabic = formsOf({"zero", "one", "two", "few", "many"});
const PluralForms kCzech = formsOf({"one", "few"});
const PluralForms kSlavic = formsOf({"one", "few", "many"});
const PluralForms kOneOther = formsOf({"one"});
const PluralForms kAll = formsOf({"zero", "one", "two", "few", "many"});

// Points to one of the constants above, which live as long as the program, so no forms are copied.
struct Case
{
    qint64 n;
    const PluralForms *forms;
    const char *expected;
};

void expectRule(const PluralRule &rule, std::initializer_list<Case> cases, const char *name)
{
    for (const auto &c : cases)
        EXPECT_EQ(rule(c.n, *c.forms), QString::fromLatin1(c.expected)) << name << " n=" << c.n;
}

TEST(PluralRuleTest, GenericRuleKnowsOnlyZeroOneAndOther)
{
    // A zero form is used only where there is one: 0 gives zero with the Arabic forms but other
    // with the Slavic ones. The two form is never chosen, even when present.
    expectRule(genericPluralRule,
        {{0, &kArabic, "zero"}, {1, &kArabic, "one"}, {2, &kArabic, "other"},
            {5, &kArabic, "other"}, {11, &kArabic, "other"}, {0, &kSlavic, "other"},
            {1, &kSlavic, "one"}, {3, &kSlavic, "other"}, {22, &kSlavic, "other"},
            {0, &kOneOther, "other"}, {1000, &kOneOther, "other"}},
        "generic");
}

TEST(PluralRuleTest, CzechRule)
{
    // 2 and 4 take few, but 22 does not: the whole number counts, not its last digit. An explicit
    // zero form wins for 0, though Czech has none of its own.
    expectRule(pluralResolverFor(u"cs"_s),
        {{0, &kCzech, "other"}, {1, &kCzech, "one"}, {2, &kCzech, "few"}, {4, &kCzech, "few"},
            {5, &kCzech, "other"}, {12, &kCzech, "other"}, {22, &kCzech, "other"},
            {0, &kAll, "zero"}},
        "cs");
}

TEST(PluralRuleTest, FrenchRule)
{
    // 0 counts as singular unless a zero form exists. Whole millions take many, and other if that
    // form is absent; 1000001 is not a whole million and takes other.
    expectRule(pluralResolverFor(u"fr"_s),
        {{0, &kOneOther, "one"}, {1, &kOneOther, "one"}, {2, &kOneOther, "other"},
            {1000000, &kOneOther, "other"}, {1000000, &kAll, "many"}, {2000000, &kAll, "many"},
            {1000001, &kAll, "other"}, {0, &kAll, "zero"}},
        "fr");
}

TEST(PluralRuleTest, RussianRule)
{
    // The last digit decides, except after 11 to 14: 21 and 101 take one and 22 takes few, while
    // 11, 12 and 111 take many. Without a zero form 0 gives other, not many.
    expectRule(pluralResolverFor(u"ru"_s),
        {{0, &kSlavic, "other"}, {1, &kSlavic, "one"}, {21, &kSlavic, "one"},
            {11, &kSlavic, "many"}, {2, &kSlavic, "few"}, {22, &kSlavic, "few"},
            {12, &kSlavic, "many"}, {14, &kSlavic, "many"}, {5, &kSlavic, "many"},
            {10, &kSlavic, "many"}, {111, &kSlavic, "many"}, {101, &kSlavic, "one"},
            {0, &kAll, "zero"}},
        "ru");
}

TEST(PluralRuleTest, OneOrOtherRulesOfEnglishGermanSpanishItalianSwedish)
{
    for (const char *code : {"en", "de", "es", "it", "sv"}) {
        // 21 separates these rules from the Russian one: only the number 1 itself is singular.
        expectRule(pluralResolverFor(QString::fromLatin1(code)),
            {{0, &kOneOther, "other"}, {1, &kOneOther, "one"}, {2, &kOneOther, "other"},
                {21, &kOneOther, "other"}, {0, &kAll, "zero"}},
            code);
    }
}

TEST(PluralRuleTest, UnknownCodesFallBackToTheGenericRule)
{
    // Korean has no rule of its own, so 2 gives other although a two form is there.
    const PluralRule rule = pluralResolverFor(u"ko"_s);
    EXPECT_EQ(rule(0, kAll), u"zero");
    EXPECT_EQ(rule(1, kAll), u"one");
    EXPECT_EQ(rule(2, kAll), u"other");
}

} // namespace
