// The changes between two states of a newest-first list: what a screen following the list
// is told, and that an independently made list is refused rather than misread.
#include "core/records/newestfirstlist.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>

using namespace parcelo;

namespace {

using List = NewestFirstList<QString>;

// "+p:x" added at p, "-p:x" removed, "p:x>y" changed.
QStringList changes(const List &older, const List &newer, bool *related = nullptr)
{
    QStringList out;
    // A null before means an added item and a null after a removed one, so both are tested before
    // either is dereferenced. With neither null, the item at p changed.
    const bool ok = newer.forEachChangeSince(
        older, [&](qsizetype p, const QString *before, const QString *after) {
            if (!before)
                out << QStringLiteral("+%1:%2").arg(p).arg(*after);
            else if (!after)
                out << QStringLiteral("-%1:%2").arg(p).arg(*before);
            else
                out << QStringLiteral("%1:%2>%3").arg(p).arg(*before, *after);
        });
    if (related)
        *related = ok;
    return out;
}

// Since "0" goes in first, each item's text equals its position counted from the oldest end. The
// expected changes rely on this: removing position 3 reports "-3:3".
List numbered(int count)
{
    List list;
    for (int i = 0; i < count; ++i)
        list.prepend(QString::number(i));
    return list;
}

TEST(NewestFirstListChanges, FollowsAddsAndRemovesAcrossBlocks)
{
    struct Case
    {
        const char *name;
        int start;
        std::function<void(List &)> edit;
        QStringList expected;
    };
    // Additions are reported newest first, so "b" at 129 comes before "a" at 128. A removal does
    // not renumber the rest: after one of 200 items is removed, the next one added is still
    // reported at 200.
    const Case cases[] = {
        {"nothing", 100, [](List &) {}, {}},
        {"one added", 100, [](List &l) { l.prepend("new"); }, {"+100:new"}},
        {"added into a new block", 128,
            [](List &l) {
                l.prepend("a");
                l.prepend("b");
            },
            {"+129:b", "+128:a"}},
        {"removed in an old block, added on top", 200,
            [](List &l) {
                l.removeAt(3);
                l.prepend("x");
            },
            {"+200:x", "-3:3"}},
        {"from empty", 0, [](List &l) { l.prepend("first"); }, {"+0:first"}},
    };
    for (const Case &c : cases) {
        const List before = numbered(c.start);
        // Starting as a copy is what relates the two lists, and editing the copy must leave before
        // unchanged.
        List after = before;
        c.edit(after);
        bool related = false;
        EXPECT_EQ(changes(before, after, &related), c.expected) << c.name;
        EXPECT_TRUE(related) << c.name;
    }
}

TEST(NewestFirstListChanges, AnIndependentlyMadeListIsRefused)
{
    const List before = numbered(100);
    // Holds equal texts but is built from plain values, so it has no common origin with before.
    // The call must report no changes and return false, since an empty result alone would look
    // like "nothing changed".
    const List rebuilt = List::fromList(before.toList());
    bool related = true;
    EXPECT_TRUE(changes(before, rebuilt, &related).isEmpty());
    EXPECT_FALSE(related) << "its positions mean nothing against the older list";
}

} // namespace
