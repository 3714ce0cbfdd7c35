/*
 * Opens routes through a navigator in a test window and checks what their coroutines answer, how
 * routes stack and close, and what they cover. In the usual case answerOf() starts a dialog's
 * coroutine, waits for the view, acts on it with mouse or keyboard and then waits for the result.
 * An empty answer means that the route closed without a decision, which differs from false. The
 * cases of one test share a navigator, so they wait for depth 0 before the next route opens.
 */
#include "tests/ui/support/uitestkit.h"
#include "ui/context/accessiblestates.h"
#include "ui/shell/dialogs/shareddialogs.h"
#include "ui/shell/dialogs/transferwatch.h"

#include <QQmlProperty>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;

namespace {

// Starts the opening coroutine, lets the user act on the route's view, and returns what
// the coroutine answered.
template <typename T>
std::optional<T> answerOf(UiHarness &h, QCoro::Task<std::optional<T>> task,
    const std::function<void(UiHarness &, QQuickItem *)> &act)
{
    // The outer optional tells whether the coroutine has finished, the inner one what it answered.
    // With a single level, "still running" and "closed without an answer" would look the same.
    std::optional<std::optional<T>> result;
    // The lambda captures by reference, so it and the locals it uses have to stay in place while
    // the coroutine is suspended. Keeping the returned task in a variable holds the coroutine for
    // as long as the function waits.
    auto run = [&]() -> QCoro::Task<> { result = co_await std::move(task); };
    auto running = run();
    QQuickItem *view = h.topRouteItem();
    EXPECT_NE(view, nullptr);
    if (view)
        act(h, view);
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    // A coroutine that did not finish also comes out as nullopt here, but by then the wait above
    // has already failed the test.
    return result ? *result : std::nullopt;
}

// Makes an action for answerOf(). The text is kept as a bare pointer, which is fine for the string
// literals passed in. A missing button ends only the action, not the test that called it.
auto clickButton(const char *text)
{
    return [text](UiHarness &h, QQuickItem *view) {
        QQuickItem *button = UiHarness::findByText(view, QString::fromUtf8(text));
        ASSERT_NE(button, nullptr) << text;
        h.click(button);
    };
}

// The keys go to the window and not to a given field, so this works only if the dialog gives its
// field the focus when it opens.
auto typeThenEnter(const char *text)
{
    return [text](UiHarness &h, QQuickItem *) {
        h.type(QString::fromUtf8(text));
        h.key(Qt::Key_Return);
    };
}

void pressEscape(UiHarness &h, QQuickItem *)
{
    h.key(Qt::Key_Escape);
}

class NavigatorTest : public ::testing::Test
{
protected:
    UiHarness h;
    // Becomes null by itself if the navigator is destroyed. It is initialised from the harness and
    // so has to be declared after it.
    QPointer<Navigator> nav {&h.navigator()};
};

TEST_F(NavigatorTest, ConfirmDialogAnswersByItsButtonsAndNothingOnEscape)
{
    const struct
    {
        const char *name;
        std::function<void(UiHarness &, QQuickItem *)> act;
        std::optional<bool> expected;
    } cases[] = {
        {"OK", clickButton("OK"), true},
        {"Cancel", clickButton("Cancel"), false},
        {"Escape", pressEscape, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(
            answerOf(
                h, showConfirmDialog(nav, QStringLiteral("Delete?"), QStringLiteral("x")), c.act),
            c.expected)
            << c.name;
        // The answer can arrive while the dialog is still closing. Without this wait the next case
        // could find the old view on top and click in it.
        EXPECT_TRUE(waitUntil([&] { return h.navigator().depth() == 0; })) << c.name;
    }
}

// Cancel is not the same as No: No answers false, which is a decision, and Cancel answers nothing.
TEST_F(NavigatorTest, OverwriteDialogAnswersYesNoOrNothing)
{
    const struct
    {
        const char *button;
        std::optional<bool> expected;
    } cases[] = {{"Yes", true}, {"No", false}, {"Cancel", std::nullopt}};
    for (const auto &c : cases) {
        EXPECT_EQ(answerOf(h, showOverwriteFilesDialog(nav, QStringLiteral("a.txt\nb.txt")),
                      clickButton(c.button)),
            c.expected)
            << c.button;
        EXPECT_TRUE(waitUntil([&] { return h.navigator().depth() == 0; }));
    }
}

// The names come as one string with a line for each. A single line gives the singular title, two
// lines the plural, and so does having no names at all, since the number is then unknown.
TEST_F(NavigatorTest, OverwriteDialogTitleCountsTheNames)
{
    const struct
    {
        std::optional<QString> names;
        const char *title;
    } cases[] = {
        {QStringLiteral("a.txt"), "Overwrite file?"},
        {QStringLiteral("a.txt\nb.txt"), "Overwrite files?"},
        {std::nullopt, "Overwrite files?"},
    };
    for (const auto &c : cases) {
        // The task is kept but not awaited: the dialog has to stay open while its title is read,
        // and maybePop() closes it afterwards. The call to topRouteItem() is there to wait for the
        // view.
        auto task = showOverwriteFilesDialog(nav, c.names);
        h.topRouteItem();
        QObject *view = h.navigator().routeViews().constLast();
        EXPECT_EQ(QQmlProperty::read(view, QStringLiteral("title")).toString(),
            QString::fromUtf8(c.title));
        h.navigator().maybePop();
        EXPECT_TRUE(waitUntil([&] { return h.navigator().depth() == 0; }));
    }
}

// Only the ends are trimmed, so the space inside "Desk top" stays. A PIN or password may begin or
// end with a space on purpose, so that dialog returns " secret 1 " with both of its outer spaces.
TEST_F(NavigatorTest, TextInputTrimsAndPinEntryKeepsTheTextAsTyped)
{
    EXPECT_EQ(answerOf(h, showTextInputDialog(nav, QStringLiteral("Name"), QString()),
                  typeThenEnter("  Desk top  ")),
        QStringLiteral("Desk top"));
    EXPECT_EQ(answerOf(h, showTextInputDialog(nav, QStringLiteral("Name"), QStringLiteral("Old")),
                  clickButton("Cancel")),
        std::nullopt);
    EXPECT_EQ(answerOf(h, showPinEntryDialog(nav, QStringLiteral("Box is locked"), false, false),
                  typeThenEnter(" secret 1 ")),
        QStringLiteral(" secret 1 "));
    // In PIN mode only digits go in.
    EXPECT_EQ(answerOf(h, showPinEntryDialog(nav, QStringLiteral("Box is locked"), false, true),
                  typeThenEnter("1a2 b3")),
        QStringLiteral("123"));
}

TEST_F(NavigatorTest, PinEntryHidesTheTextUntilTheEyeShowsIt)
{
    auto task = showPinEntryDialog(nav, QStringLiteral("Box is locked"), false, false);
    QQuickItem *view = h.topRouteItem();
    ASSERT_NE(view, nullptr);
    QQuickItem *field = UiHarness::findItem(
        view, [](QQuickItem *item) { return item->inherits("QQuickTextField"); });
    ASSERT_NE(field, nullptr);
    // The button is looked up anew each time because its tooltip changes with the state. Finding
    // "Hide" after the first click thus shows that the button has followed the field.
    auto eye = [view](const char *tooltip) {
        return UiHarness::findItem(view, [tooltip](QQuickItem *item) {
            return item->property("tooltip").toString() == QString::fromUtf8(tooltip);
        });
    };
    EXPECT_EQ(field->property("echoMode").toInt(), 2); // TextInput.Password
    ASSERT_NE(eye("Show"), nullptr);
    h.click(eye("Show"));
    // 0 is TextInput.Normal, the plain text.
    EXPECT_TRUE(waitUntil([&] { return field->property("echoMode").toInt() == 0; }));
    ASSERT_NE(eye("Hide"), nullptr);
    h.click(eye("Hide"));
    EXPECT_TRUE(waitUntil([&] { return field->property("echoMode").toInt() == 2; }));
    h.navigator().maybePop();
    EXPECT_TRUE(waitUntil([&] { return h.navigator().depth() == 0; }));
}

// An id is looked up among the send sessions only: s1 without such sessions does not exist, even
// while the server is receiving. An empty id asks about the server only, which needs a state with
// a session in it. A null map and a missing server state both count as "no transfer".
TEST(TransferWatchTest, ASendSessionByItsIdAndTheIncomingOneByTheServer)
{
    auto sending = std::make_shared<const QMap<QString, SendSessionState>>(
        QMap<QString, SendSessionState> {{QStringLiteral("s1"), SendSessionState {}}});
    ServerState receiving;
    receiving.session = ReceiveSessionState {};
    EXPECT_TRUE(TransferWatch::transferExists(QStringLiteral("s1"), sending, std::nullopt));
    EXPECT_FALSE(TransferWatch::transferExists(QStringLiteral("s2"), sending, receiving));
    EXPECT_FALSE(TransferWatch::transferExists(QStringLiteral("s1"), {}, receiving));
    EXPECT_TRUE(TransferWatch::transferExists(QString(), {}, receiving));
    EXPECT_FALSE(TransferWatch::transferExists(QString(), sending, ServerState {}));
    EXPECT_FALSE(TransferWatch::transferExists(QString(), sending, std::nullopt));
}

TEST_F(NavigatorTest, ACancelSheetForATransferThatIsGoneClosesByItselfWithoutAnAnswer)
{
    // No send service and no server: the transfer does not exist.
    EXPECT_FALSE(
        runTask(showCancelTransferSheet(nav, QStringLiteral("Box"), QStringLiteral("s1"))));
    EXPECT_FALSE(runTask(showCancelTransferSheet(nav, QStringLiteral("Box"), std::nullopt)));
    // No wait is needed here: runTask() came back although nobody touched the sheet, and by then
    // the route is gone.
    EXPECT_EQ(h.navigator().depth(), 0);
}

// answerOf() expects a task with an optional, so each call wraps the sheet in a small coroutine.
// The navigator is passed as a parameter and not captured, so it is stored in the coroutine's own
// frame.
TEST_F(NavigatorTest, NoticeSheetIsTrueOnlyForItsAction)
{
    EXPECT_TRUE(answerOf<bool>(
        h,
        [](QPointer<Navigator> n) -> QCoro::Task<std::optional<bool>> {
            co_return co_await showNoticeSheet(n, QStringLiteral("Server Error"),
                QStringLiteral("msg"), QStringLiteral("Restart Server"), true);
        }(nav),
        clickButton("Restart Server"))
                    .value_or(false));
    EXPECT_FALSE(answerOf<bool>(
        h,
        [](QPointer<Navigator> n) -> QCoro::Task<std::optional<bool>> {
            co_return co_await showNoticeSheet(n, QStringLiteral("Server Error"),
                QStringLiteral("msg"), QStringLiteral("Restart Server"), true);
        }(nav),
        pressEscape)
                     .value_or(false));
}

TEST_F(NavigatorTest, EscapeClosesOnlyTheNewestDismissibleRoute)
{
    // Both tasks are held until the end so that the dialogs stay open. Waiting for each view in
    // turn fixes the order of the two routes before Escape is pressed.
    auto first = showConfirmDialog(nav, QStringLiteral("First"), QString());
    h.topRouteItem();
    auto second = showConfirmDialog(nav, QStringLiteral("Second"), QString());
    h.topRouteItem();
    ASSERT_EQ(h.navigator().depth(), 2);
    h.key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return h.navigator().depth() == 1; }));
    EXPECT_EQ(QQmlProperty::read(h.navigator().routeViews().constFirst(), QStringLiteral("title"))
                  .toString(),
        QStringLiteral("First"));

    // A busy indicator stays until its owner closes it; so does the route below it.
    RouteHandle *busy = showBusyDialog(h.navigator());
    ASSERT_NE(busy, nullptr);
    h.topRouteItem();
    // Only the newest route is asked. It refuses, and the request does not fall through to the
    // confirm dialog below, which could be dismissed.
    EXPECT_FALSE(h.navigator().maybePop());
    EXPECT_EQ(h.navigator().depth(), 2);
    busy->requestClose();
    EXPECT_TRUE(waitUntil([&] { return h.navigator().depth() == 1; }));
    // With the busy indicator gone, the first dialog is on top and can be closed again.
    EXPECT_TRUE(h.navigator().maybePop());
    EXPECT_TRUE(waitUntil([&] { return h.navigator().depth() == 0; }));
    // With no route open, Escape has nothing to close.
    EXPECT_FALSE(h.navigator().maybePop());
}

TEST_F(NavigatorTest, WhatAnOpenRouteCoversIsCoveredForReadersUntilItStartsToClose)
{
    QQuickItem *root = h.window()->contentItem();
    // The base view and the item inside it belong to the window's content item, which also
    // destroys them. The inner item is never given to the navigator, so it can count as covered
    // only through its parent.
    auto *base = new QQuickItem(root);
    base->setSize(QSizeF(800, 600));
    auto *inBase = new QQuickItem(base);
    nav->setBaseView(base);
    EXPECT_FALSE(isCoveredForReaders(inBase));

    auto first = showConfirmDialog(nav, QStringLiteral("First"), QString());
    QQuickItem *firstView = h.topRouteItem();
    ASSERT_NE(firstView, nullptr);
    EXPECT_TRUE(isCoveredForReaders(inBase)) << "what lies in a covered view is covered too";
    EXPECT_FALSE(isCoveredForReaders(firstView)) << "the newest route stays usable";
    EXPECT_TRUE(base->isVisible()) << "on screen nothing changes";

    auto second = showConfirmDialog(nav, QStringLiteral("Second"), QString());
    QQuickItem *secondView = h.topRouteItem();
    ASSERT_NE(secondView, firstView);
    // Now the first dialog is covered as well, so being a route does not exempt a view: only the
    // one on top stays usable.
    EXPECT_TRUE(nav->isCovered(firstView));
    EXPECT_TRUE(isCoveredForReaders(firstView));
    EXPECT_FALSE(isCoveredForReaders(secondView));

    // The route below is usable again as soon as the newer one starts to close (so that
    // the focus can go back to it), the base view when the last one does.
    h.key(Qt::Key_Escape);
    // Checked right after the key, with no wait in between, because the start of the closing is
    // what matters. The base view is still covered at this point, by the first dialog.
    EXPECT_FALSE(isCoveredForReaders(firstView));
    EXPECT_TRUE(isCoveredForReaders(inBase));
    EXPECT_TRUE(waitUntil([&] { return h.navigator().depth() == 1; }));
    h.key(Qt::Key_Escape);
    EXPECT_FALSE(isCoveredForReaders(inBase));
    EXPECT_TRUE(waitUntil([&] { return h.navigator().depth() == 0; }));
    EXPECT_FALSE(isCoveredForReaders(base));
}

// The kept route lies below the other one. Going home closes the upper route and leaves depth 1,
// so it neither closes everything nor stops at the first route it may not close.
TEST_F(NavigatorTest, PopToHomeKeepsTheRoutesMarkedToStay)
{
    RouteRequest kept;
    kept.type = QStringLiteral("ConfirmDialog");
    kept.keptOnPopToHome = true;
    ASSERT_NE(h.navigator().show(kept), nullptr);
    RouteRequest other;
    other.type = QStringLiteral("ConfirmDialog");
    ASSERT_NE(h.navigator().show(other), nullptr);
    h.topRouteItem();
    h.navigator().popToHome();
    EXPECT_TRUE(waitUntil([&] { return h.navigator().depth() == 1; }));
    EXPECT_TRUE(h.navigator().topRoute()->isKeptOnPopToHome());
}

TEST_F(NavigatorTest, ARouteAnswersNothingWhenItsWindowGoesOrThereIsNone)
{
    std::optional<std::optional<bool>> result;
    auto run = [&]() -> QCoro::Task<> {
        result = co_await showConfirmDialog(nav, QStringLiteral("t"), QString());
    };
    auto running = run();
    // The route has to be open before the window goes, or the test would not reach the case of a
    // dialog that loses its window halfway.
    h.topRouteItem();
    delete h.window();
    // An assertion and not an expectation, because the next line reads the result and must not do
    // so when there is none.
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_FALSE(h.navigator().isMounted());

    // Without a window nothing opens and the answer comes at once.
    EXPECT_EQ(runTask(showConfirmDialog(nav, QStringLiteral("t"), QString())), std::nullopt);
    EXPECT_EQ(h.navigator().depth(), 0);
}

TEST_F(NavigatorTest, QmlCallersHearTheAnswerOnlyWhileTheyExist)
{
    auto *caller = new QObject;
    h.engine().globalObject().setProperty(QStringLiteral("answers"), h.engine().newArray());
    // The brackets around the function make evaluate() return it as a value. Each call adds one
    // pair to the global array, which is how the test counts the answers.
    QJSValue callback = h.engine().evaluate(
        QStringLiteral("(function(answered, value) { answers.push([answered, value]) })"));
    h.navigator().openRoute(caller, QStringLiteral("Parcelo.Shell"),
        QStringLiteral("ConfirmDialog"), {{QStringLiteral("title"), QStringLiteral("t")}},
        callback);
    clickButton("OK")(h, h.topRouteItem());
    ASSERT_TRUE(waitUntil([&] { return h.navigator().depth() == 0; }));
    // The first true says that the dialog was answered, the second is the answer of its OK button.
    EXPECT_EQ(h.engine().evaluate(QStringLiteral("JSON.stringify(answers)")).toString(),
        QStringLiteral("[[true,true]]"));

    h.navigator().openRoute(caller, QStringLiteral("Parcelo.Shell"),
        QStringLiteral("ConfirmDialog"), {{QStringLiteral("title"), QStringLiteral("t")}},
        callback);
    QQuickItem *view = h.topRouteItem();
    // The caller goes while the dialog is open. The dialog still works and closes on OK, but the
    // callback is not called, so the array keeps its one entry from before.
    delete caller;
    clickButton("OK")(h, view);
    ASSERT_TRUE(waitUntil([&] { return h.navigator().depth() == 0; }));
    EXPECT_EQ(h.engine().evaluate(QStringLiteral("answers.length")).toInt(), 1);
}

} // namespace
