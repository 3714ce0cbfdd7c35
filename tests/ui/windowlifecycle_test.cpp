// The window's placement, remembered geometry, close handling and the once-only quit,
// against a scripted window (the real one is driven end to end in the UI lab).
#include "core/persistence/preferencekeys.h"
#include "tests/ui/support/uitestkit.h"
#include "testutil.h"
#include "ui/shell/desktop/appexit.h"
#include "ui/shell/desktop/windowcontrol.h"
#include "ui/shell/desktop/windowgeometry.h"
#include "ui/shell/desktop/windowwatcher.h"

#include <QCoro/QCoroTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace parcelo {
namespace {

using test::runTask;
using test::waitUntil;

// ---------------------------------------------------------------- display check, sizes

struct DisplayCase
{
    const char *name;
    // Left to right in list order. The cases give sizes only, so where a display starts follows
    // from the widths before it.
    QList<DisplayInfo> displays;
    QPointF position;
    bool onDisplay;
};

// Leaves the visible area unset, as on a system that does not report one; the display check cases
// need the full size only.
DisplayInfo display(double w, double h)
{
    return DisplayInfo {QSizeF(w, h), std::nullopt};
}

// The right and bottom edges are exclusive: on a 1920x1080 display the point (1919, 1079) is
// inside and x = 1920 is already outside. Widths add up, so the mixed pair spans 1920 + 1280 =
// 3200 and x = 3000 falls on its second display, where y = 1400 is still above the 1440 limit.
TEST(WindowGeometry, DisplayCheckTakesTheDisplaysSideBySide)
{
    const QList<DisplayInfo> one {display(1920, 1080)};
    const QList<DisplayInfo> mixed {display(1920, 1080), display(1280, 1440)};
    const QList<DisplayInfo> twin {display(1920, 1080), display(1920, 1080)};
    const DisplayCase cases[] = {
        {"last pixel of one display", one, {1919, 1079}, true},
        {"right of one display", one, {1920, 0}, false},
        {"above one display", one, {0, -1}, false},
        {"origin", one, {0, 0}, true},
        {"on the taller second display", mixed, {3000, 1400}, true},
        {"below the tallest display", mixed, {0, 1440}, false},
        {"on the second of two", twin, {2000, 1000}, true},
        {"below two", twin, {100, 1200}, false},
        {"no displays", {}, {0, 0}, false},
    };
    for (const DisplayCase &c : cases)
        EXPECT_EQ(isPositionOnDisplay(c.position, c.displays), c.onDisplay) << c.name;
    // A missing position counts as off every display, so a caller can pass the stored optional
    // without checking it first.
    EXPECT_FALSE(isPositionOnDisplay(std::nullopt, one));
}

// The cases pin each side of the size between a minimum of 400x500 and a maximum of 820x680. A
// visible area of 700x550 lies between the two and is taken whole, 1440x875 is cut to 820x680, and
// 300x400 is raised to 400x500 even though the window is then larger than the area.
TEST(WindowGeometry, DefaultSizeFitsThePrimaryDisplaysVisibleArea)
{
    struct Case
    {
        DisplayInfo primary;
        QSizeF expected;
    };
    const Case cases[] = {
        {{QSizeF(1920, 1080), QSizeF(700, 550)}, QSizeF(700, 550)},
        {{QSizeF(1920, 1080), QSizeF(1440, 875)}, QSizeF(820, 680)},
        {{QSizeF(1920, 1080), QSizeF(300, 400)}, QSizeF(400, 500)},
        // No visible area reported: the full size limits.
        {{QSizeF(800, 600), std::nullopt}, QSizeF(800, 600)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(defaultWindowSize(c.primary), c.expected) << c.primary.size.width();
}

// ---------------------------------------------------------------- stored geometry

struct StoredCase
{
    const char *name;
    QByteArray prefs;
    // Size and position are separately optional, because the legacy keys can yield one without the
    // other.
    std::optional<QSizeF> size;
    std::optional<QPointF> position;
};

// The stored value is a JSON text inside a JSON string, hence the escaped quotes. The object
// counts only when all four numbers are there; otherwise the legacy keys are read, and without
// those both results stay empty. A legacy size needs both width and height, so a width alone gives
// no size.
TEST(WindowGeometry, ReadsTheStoredGeometryOrTheLegacyKeys)
{
    // Has no braces of its own, so that a case can splice it in after its own key and close the
    // object itself.
    const QByteArray legacy
        = R"("window_pos_x": 10.0, "window_pos_y": 20.0, "window_width": 500.0, "window_height": 600.0)";
    const StoredCase cases[] = {
        {"stored object",
            R"({"window_dimensions": "{\"x\":1.5,\"y\":2,\"width\":800,\"height\":600}"})",
            QSizeF(800, 600), QPointF(1.5, 2)},
        {"not JSON: legacy keys", R"({"window_dimensions": "x=1", )" + legacy + "}",
            QSizeF(500, 600), QPointF(10, 20)},
        {"missing height: legacy keys",
            R"({"window_dimensions": "{\"x\":1,\"y\":2,\"width\":800}", )" + legacy + "}",
            QSizeF(500, 600), QPointF(10, 20)},
        {"a text where a number belongs",
            R"({"window_dimensions": "{\"x\":\"1\",\"y\":2,\"width\":800,\"height\":600}"})",
            std::nullopt, std::nullopt},
        {"a list, not an object", R"({"window_dimensions": "[1,2,3,4]"})", std::nullopt,
            std::nullopt},
        {"only the legacy position", R"({"window_pos_x": 10, "window_pos_y": 20})", std::nullopt,
            QPointF(10, 20)},
        {"half a legacy size", R"({"window_width": 500.0})", std::nullopt, std::nullopt},
        {"nothing stored", "{}", std::nullopt, std::nullopt},
    };
    for (const StoredCase &c : cases) {
        // A fresh directory for each case, so nothing from the previous case can be read back.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.prefs);
        // Closing writes out the buffered bytes; the store below opens the same path on its own
        // and could otherwise see an empty file.
        file.close();
        const WindowDimensions read = readWindowDimensions(PreferencesStore(path));
        EXPECT_EQ(read.size, c.size) << c.name;
        EXPECT_EQ(read.position, c.position) << c.name;
    }
}

TEST(WindowGeometry, SavesOneCompactObjectInOrderAndNeverTheLegacyKeys)
{
    QTemporaryDir dir;
    PreferencesStore prefs(dir.filePath(QStringLiteral("p.json")));
    // The whole numbers matter here: 12 must be written as 12.0, and the comparison below is on
    // the exact text, so key order and spacing count too.
    saveWindowDimensions(prefs, QPointF(12, 34.5), QSizeF(820, 680));
    EXPECT_EQ(prefs.getString(QString::fromLatin1(prefkeys::kWindowDimensions)),
        QStringLiteral(R"({"x":12.0,"y":34.5,"width":820.0,"height":680.0})"));
    EXPECT_FALSE(prefs.contains(QString::fromLatin1(prefkeys::kWindowPosX)));
    const WindowDimensions back = readWindowDimensions(prefs);
    EXPECT_EQ(back.position, QPointF(12, 34.5));
    EXPECT_EQ(back.size, QSizeF(820, 680));
}

// ---------------------------------------------------------------- a scripted window

class FakeWindow : public WindowControl
{
public:
    // The calls in the order they came, for tests that check order or count. The setters for size,
    // close prevention and brightness leave no entry, so a test has to look at the fields for the
    // first two.
    QList<QString> calls;
    bool visible = true;
    bool minimized = false;
    bool focused = true;
    bool preventClose = false;
    bool failHide = false;
    QPointF pos {100, 100};
    QSizeF sz {820, 680};
    // One display whose visible height is 1040, enough for the full default size of 820x680. The
    // list must not become empty, since primaryDisplay() takes its first element.
    QList<DisplayInfo> screens {DisplayInfo {QSizeF(1920, 1080), QSizeF(1920, 1040)}};

    void show(bool activate) override
    {
        calls << (activate ? QStringLiteral("show+activate") : QStringLiteral("show"));
        visible = true;
    }
    void hide() override
    {
        // Recorded before the throw, so a refused hide still shows up in the calls while visible
        // stays true.
        calls << QStringLiteral("hide");
        if (failHide)
            throw std::runtime_error("refused");
        visible = false;
    }
    void focus() override { calls << QStringLiteral("focus"); }
    void restore() override
    {
        calls << QStringLiteral("restore");
        minimized = false;
    }
    void minimize() override
    {
        calls << QStringLiteral("minimize");
        minimized = true;
    }
    bool isVisible() const override { return visible; }
    bool isMinimized() const override { return minimized; }
    bool isFocused() const override { return focused; }
    void setSkipTaskbar(bool skip) override { calls << QStringLiteral("skipTaskbar=%1").arg(skip); }
    void setPreventClose(bool prevent) override { preventClose = prevent; }
    bool preventsClose() const override { return preventClose; }
    void destroy() override { calls << QStringLiteral("destroy"); }
    QPointF position() const override { return pos; }
    QSizeF size() const override { return sz; }
    void setPosition(QPointF p) override
    {
        calls << QStringLiteral("move");
        pos = p;
    }
    void setSize(QSizeF s) override { sz = s; }
    void setMinimumSize(QSizeF s) override
    {
        calls << QStringLiteral("min %1x%2").arg(s.width()).arg(s.height());
    }
    void center() override { calls << QStringLiteral("center"); }
    void setBrightness(WindowBrightness) override { }
    QList<DisplayInfo> displays() const override { return screens; }
    DisplayInfo primaryDisplay() const override { return screens.constFirst(); }

    // Moves the window as a user's drag would. The position changes before the signal, so a
    // listener that reads it gets the new place; setPosition() and a direct write to pos emit
    // nothing.
    void moveBy(double dx)
    {
        pos += QPointF(dx, 0);
        Q_EMIT moved();
    }
};

// A geometry store over test settings. The settings are declared first because the store is built
// from their persistence.
struct Stored
{
    test::TestSettings settings;
    std::shared_ptr<WindowGeometryStore> store
        = std::make_shared<WindowGeometryStore>(settings.persistence);
    PreferencesStore &prefs() { return settings.persistence->prefs(); }
    // The raw stored text, empty until the first save, which lets a test tell "not saved yet" from
    // any saved value.
    std::optional<QString> dimensions()
    {
        return prefs().getString(QString::fromLatin1(prefkeys::kWindowDimensions));
    }
};

TEST(WindowPlacement, StoredPlaceOnADisplayComesBackElseDefaultCentred)
{
    {
        Stored s;
        saveWindowDimensions(s.prefs(), QPointF(300, 200), QSizeF(600, 700));
        FakeWindow window;
        s.store->restoreWindow(window);
        EXPECT_EQ(window.sz, QSizeF(600, 700));
        EXPECT_EQ(window.pos, QPointF(300, 200));
        EXPECT_TRUE(window.calls.contains(QStringLiteral("min 400x500")));
        EXPECT_FALSE(window.calls.contains(QStringLiteral("center")));
    }
    {
        // The display it was on is gone: default size, centred.
        Stored s;
        // x = 2500 lies beyond the single 1920 wide display. The stored 600x700 is then given up
        // together with the position.
        saveWindowDimensions(s.prefs(), QPointF(2500, 200), QSizeF(600, 700));
        FakeWindow window;
        s.store->restoreWindow(window);
        EXPECT_EQ(window.sz, QSizeF(820, 680));
        EXPECT_TRUE(window.calls.contains(QStringLiteral("center")));
    }
    {
        // Only a legacy position: the default size at that position.
        Stored s;
        s.prefs().setDouble(QString::fromLatin1(prefkeys::kWindowPosX), 40);
        s.prefs().setDouble(QString::fromLatin1(prefkeys::kWindowPosY), 50);
        FakeWindow window;
        // Starts from a size that is not the default, so the 820x680 expected below can only come
        // from restoreWindow().
        window.sz = QSizeF(1, 1);
        s.store->restoreWindow(window);
        EXPECT_EQ(window.sz, QSizeF(820, 680));
        EXPECT_EQ(window.pos, QPointF(40, 50));
    }
}

// ---------------------------------------------------------------- watcher and quit

struct Quit
{
    FakeWindow *window = nullptr;
    int trayRemovals = 0;
    int announcements = 0;
    // The exit codes handed to the last step, which records them instead of ending the test
    // process.
    QList<int> ends;
    bool announcementHangs = false;
    std::unique_ptr<AppExit> exit;

    Quit(FakeWindow *w)
        : window(w)
    {
        // The steps capture this, so a Quit must stay at the address where it was built. The
        // window is looked up when the step is called, and null stands for having no window.
        exit = std::make_unique<AppExit>(AppExit::Steps {
            [this]() -> WindowControl * { return window; },
            [this] { ++trayRemovals; },
            [this]() -> QCoro::Task<> {
                // Counted before the wait, so an announcement that is cut off still counts as
                // started.
                ++announcements;
                if (announcementHangs) {
                    // Five seconds is far beyond the 400 ms bound on the clean-up, so a quit that
                    // finishes sooner did not wait for the announcement.
                    QTimer never;
                    never.start(std::chrono::seconds(5));
                    co_await never;
                }
            },
            [this](int code) { ends << code; },
        });
    }
};

// The watcher with all it depends on. It is declared last, because it refers to the members above
// it, and is therefore destroyed first.
struct Watched
{
    Stored stored;
    FakeWindow window;
    Quit quit {&window};
    bool closeToTray = true;
    bool trayAvailable = true;
    // Both settings are read through lambdas at the time of the close, so a test may change the
    // flags after construction.
    WindowWatcher watcher {window, stored.store,
        WindowWatcher::Environment {
            [this] { return closeToTray; }, [this] { return trayAvailable; }, quit.exit.get()}};
};

// Five moves of 10 from x = 100 end at 150. Nothing may be stored right after the burst, and the
// value that appears later must be the last position.
TEST(WindowWatcher, ABurstOfMovesIsSavedOnce300MsAfterTheLast)
{
    Watched w;
    for (int i = 0; i < 5; ++i)
        w.window.moveBy(10);
    EXPECT_FALSE(w.stored.dimensions());
    ASSERT_TRUE(waitUntil([&] { return w.stored.dimensions().has_value(); }));
    EXPECT_EQ(readWindowDimensions(w.stored.prefs()).position, QPointF(150, 100));

    // Off every display: not saved.
    w.window.pos = QPointF(-50, 10);
    // The position was written directly, so the signal has to be sent by hand. The wait that
    // follows outlasts the 300 ms delay, giving a wrong save time to show.
    Q_EMIT w.window.moved();
    QTest::qWait(450);
    EXPECT_EQ(readWindowDimensions(w.stored.prefs()).position, QPointF(150, 100));
}

TEST(WindowWatcher, CloseToTrayHidesSavesAndKeepsRunning)
{
    Watched w;
    w.window.moveBy(5);
    runTask(w.watcher.handleClose());
    EXPECT_FALSE(w.window.visible);
    // Read as soon as the close is done: the save pending from the move (100 + 5 = 105) is written
    // by the close and not left to the delay.
    EXPECT_EQ(readWindowDimensions(w.stored.prefs()).position, QPointF(105, 100));
    EXPECT_FALSE(w.watcher.closing());
    EXPECT_TRUE(w.quit.ends.isEmpty());
    EXPECT_EQ(w.quit.trayRemovals, 0);
}

// Minimising is the fallback in both cases, and neither one quits. A window hidden without a tray
// icon would leave the user no way to bring it back.
TEST(WindowWatcher, CloseWhenHidingFailsMinimisesAndWithoutATrayNeverHides)
{
    {
        Watched w;
        w.window.failHide = true;
        runTask(w.watcher.handleClose());
        EXPECT_TRUE(w.window.minimized);
        EXPECT_TRUE(w.quit.ends.isEmpty());
    }
    {
        Watched w;
        w.trayAvailable = false;
        runTask(w.watcher.handleClose());
        EXPECT_FALSE(w.window.calls.contains(QStringLiteral("hide")));
        EXPECT_TRUE(w.window.visible);
        EXPECT_TRUE(w.window.minimized);
        EXPECT_FALSE(w.watcher.closing());
    }
}

TEST(WindowWatcher, CloseWithoutCloseToTrayQuitsOnceWithTheWindowAlreadyHidden)
{
    Watched w;
    w.closeToTray = false;
    w.quit.announcementHangs = true;
    // The task runs at once up to its first wait, and the hanging announcement keeps it there, so
    // the next two steps happen in the middle of the quit.
    auto first = w.watcher.handleClose();
    // A second close and a move while the first is handled change nothing.
    runTask(w.watcher.handleClose());
    w.window.moveBy(30);
    EXPECT_TRUE(w.watcher.closing());
    runTask(std::move(first));
    EXPECT_EQ(w.window.calls.count(QStringLiteral("hide")), 1); // not hidden again by the quit
    EXPECT_EQ(w.quit.trayRemovals, 1);
    EXPECT_EQ(w.quit.announcements, 1);
    EXPECT_EQ(w.window.calls.count(QStringLiteral("destroy")), 1);
    EXPECT_EQ(w.quit.ends, QList<int> {0});
    EXPECT_TRUE(w.watcher.closing());
    // Longer than the save delay, so a save started by the late move to x = 130 would have landed
    // by now. The stored 100 is the position from the first close.
    QTest::qWait(400);
    EXPECT_EQ(readWindowDimensions(w.stored.prefs()).position, QPointF(100, 100));
}

// The first call is left waiting in its announcement while the second one is made. The upper limit
// of 2000 ms lies well under the 5 s hang, so it fails if the bound does not cut the announcement
// off.
TEST(AppExit, QuitsOnceAndBoundsTheCleanUps)
{
    FakeWindow window;
    Quit quit(&window);
    quit.announcementHangs = true;
    QElapsedTimer timer;
    timer.start();
    auto first = quit.exit->exitApp();
    runTask(quit.exit->exitApp()); // returns at once, does not wait for the first
    EXPECT_LT(timer.elapsed(), 200);
    runTask(std::move(first));
    // The 400 ms bound is a coarse timer, which Qt may fire up to 5 % early.
    EXPECT_GE(timer.elapsed(), 380);
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(quit.announcements, 1);
    EXPECT_EQ(quit.trayRemovals, 1);
    EXPECT_EQ(quit.ends, QList<int> {0});
    EXPECT_FALSE(window.preventClose);
    // Compares the whole list: the window is hidden before it is destroyed, and no other recorded
    // call is made.
    EXPECT_EQ(window.calls, (QList<QString> {QStringLiteral("hide"), QStringLiteral("destroy")}));
}

// A throwing hide must not stop the later steps: the window is still destroyed and the exit code
// is still 0.
TEST(AppExit, AFailedHideStillQuitsAndNoWindowStillEnds)
{
    FakeWindow window;
    window.failHide = true;
    Quit quit(&window);
    runTask(quit.exit->exitApp());
    EXPECT_EQ(quit.ends, QList<int> {0});
    EXPECT_TRUE(window.calls.contains(QStringLiteral("destroy")));

    // With a null window the tray removal and the end still run. exitAfterAnnouncement() skips the
    // announcement step, hence the count of 0.
    Quit windowless(nullptr);
    runTask(windowless.exit->exitAfterAnnouncement());
    EXPECT_EQ(windowless.announcements, 0);
    EXPECT_EQ(windowless.trayRemovals, 1);
    EXPECT_EQ(windowless.ends, QList<int> {0});
}

} // namespace
} // namespace parcelo
