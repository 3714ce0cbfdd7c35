/*
 * Checks the snackbar controller through the state it reports, without a window: what each kind
 * shows, how a new one replaces the old, and how one ends by time or by its action. Time is real
 * here, so remaining() is compared with a margin and the expiry is waited for.
 */
#include "testutil.h"
#include "ui/shell/navigation/snackbarcontroller.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace std::chrono_literals;

namespace {

// Having an action takes the close icon away but leaves the 4 second duration as it is.
TEST(SnackBarTest, InfoAndErrorTakeTheirIconsDurationsAndCloseIcon)
{
    const struct
    {
        const char *name;
        std::function<void(SnackBarController &)> show;
        bool error;
        bool closable;
        QString actionLabel;
        std::chrono::milliseconds duration;
    } cases[] = {
        {"info", [](SnackBarController &s) { s.showInfo(QStringLiteral("Saved")); }, false, true,
            {}, 4000ms},
        {"info with action",
            [](SnackBarController &s) {
                s.showInfo(QStringLiteral("No files selected"),
                    SnackBarAction {QStringLiteral("Add"), [] {}});
            },
            false, false, QStringLiteral("Add"), 4000ms},
        {"error", [](SnackBarController &s) { s.showError(QStringLiteral("Port in use")); }, true,
            true, {}, 10000ms},
    };
    for (const auto &c : cases) {
        // A fresh controller for each row, so nothing is left over from the row before.
        SnackBarController bar;
        c.show(bar);
        EXPECT_TRUE(bar.isShown()) << c.name;
        EXPECT_EQ(bar.isError(), c.error) << c.name;
        EXPECT_EQ(bar.isClosable(), c.closable) << c.name;
        EXPECT_EQ(bar.actionLabel(), c.actionLabel) << c.name;
        EXPECT_LE(bar.remaining(), c.duration) << c.name;
        // The 500 ms margin covers the time since show; an info must report more than 3500 ms and
        // at most 4000 ms.
        EXPECT_GT(bar.remaining(), c.duration - 500ms) << c.name;
    }
}

TEST(SnackBarTest, ANewOneReplacesTheCurrentAtOnceAndRunsItsFullTime)
{
    SnackBarController bar;
    bar.showError(QStringLiteral("first"));
    // Compared relative to this value, so the test does not depend on where the numbering starts;
    // one replacement raises it by exactly one.
    const int first = bar.serial();
    bar.showInfo(QStringLiteral("second"));
    EXPECT_EQ(bar.text(), QStringLiteral("second"));
    EXPECT_FALSE(bar.isError());
    EXPECT_EQ(bar.serial(), first + 1);
    EXPECT_GT(bar.remaining(), 3500ms);
}

TEST(SnackBarTest, GoesAfterItsDurationOrWhenItsActionRuns)
{
    SnackBarController bar;
    // Sets its own 30 ms duration, because the 4 seconds of showInfo would outlast the 2 second
    // wait.
    SnackBarSpec brief;
    brief.text = QStringLiteral("brief");
    brief.duration = 30ms;
    bar.show(brief);
    EXPECT_TRUE(parcelo::test::waitUntil([&] { return !bar.isShown(); }, 2s));

    int runs = 0;
    bar.showInfo(QStringLiteral("No files selected"), SnackBarAction {QStringLiteral("Add"), [&] {
                                                                          // The action may show the
                                                                          // next snackbar: the old
                                                                          // one is gone by then.
                                                                          EXPECT_FALSE(
                                                                              bar.isShown());
                                                                          ++runs;
                                                                      }});
    bar.triggerAction();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(bar.isShown());
    // With no snackbar shown, a second trigger must do nothing, so that a repeated click cannot
    // run the action twice.
    bar.triggerAction();
    EXPECT_EQ(runs, 1);
}

} // namespace
