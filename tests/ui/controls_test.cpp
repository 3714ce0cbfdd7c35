// The rules of the kit's controls and dialogs that the screens share: the count badge's
// text, the overwrite dialog's title, the reorderable list's drop slots and own order.
#include "ui/shell/controls/countbadgetext.h"
#include "ui/shell/controls/reorderablelistmodel.h"
#include "ui/shell/dialogs/dialogrules.h"

#include <QAbstractItemModelTester>
#include <QStringListModel>
#include <gtest/gtest.h>

using namespace parcelo;

namespace {

TEST(CountBadgeTest, ShowsCountsUpTo99ThenPlus)
{
    const struct
    {
        qint64 count;
        const char *text;
    } cases[]
        = {{-3, ""}, {0, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {120, "99+"}, {5000, "99+"}};
    for (const auto &c : cases)
        EXPECT_EQ(countBadgeText(c.count), QString::fromUtf8(c.text)) << c.count;
}

TEST(DialogRulesTest, OverwriteTitleCountsLines)
{
    EXPECT_FALSE(overwriteTitleIsPlural(QStringLiteral("a.txt")));
    EXPECT_TRUE(overwriteTitleIsPlural(QStringLiteral("a.txt\nb.txt")));
    EXPECT_TRUE(overwriteTitleIsPlural(QString()));
}

TEST(ReorderableListTest, DropSlotsBecomeFinalPositions)
{
    // [A, B, C]: A dropped below C (slot 3) ends at 2; C dropped at the top stays 0.
    EXPECT_EQ(adjustedDropIndex(0, 3), 2);
    EXPECT_EQ(adjustedDropIndex(2, 0), 0);
    EXPECT_EQ(adjustedDropIndex(1, 1), 1);
}

TEST(ReorderableListTest, KeepsItsOwnOrderUntilTheSourceChanges)
{
    QStringListModel source({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    ReorderableListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setSourceModel(&source);
    auto order = [&model] {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.data(model.index(row), Qt::DisplayRole).toString();
        return names;
    };

    EXPECT_TRUE(model.moveItem(0, adjustedDropIndex(0, 3)));
    EXPECT_EQ(order(), QStringList({"B", "C", "A"}));
    EXPECT_TRUE(model.moveItem(2, 0));
    EXPECT_EQ(order(), QStringList({"A", "B", "C"}));
    EXPECT_FALSE(model.moveItem(1, 1));
    EXPECT_FALSE(model.moveItem(0, 3));
    EXPECT_TRUE(model.moveItem(0, 1));
    EXPECT_EQ(order(), QStringList({"B", "A", "C"}));

    // A new list from the source replaces the own order.
    source.setStringList({QStringLiteral("X"), QStringLiteral("Y")});
    EXPECT_EQ(order(), QStringList({"X", "Y"}));
}

} // namespace
