/*
 * Exercises the pages and dialogs for paired devices at three depths: plain rule functions and the
 * name editor called directly, the controller on top of stored favorites, and real dialogs driven
 * by clicks and keys in a harness window. A dialog or page is opened by a coroutine that stays
 * suspended until the user answers. The test therefore keeps the task in a local, acts on the top
 * route, and waits for the variable that the coroutine sets when it resumes. Controller tests
 * start from the stored list A, B, C and compare what the controller shows with what the
 * preferences hold.
 */
#include "tests/ui/support/uitestkit.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/pairing/pairingservice.h"
#include "ui/screens/devices/devicerules.h"
#include "ui/screens/devices/devicescontroller.h"
#include "ui/screens/devices/paireddeviceeditor.h"
#include "ui/screens/devices/pairingprompts.h"
#include "ui/screens/devices/pairingrequest.h"

#include <QQmlProperty>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;

namespace {

// The dialog's name rules, as the user meets them: what the title shows after the edit,
// and the edited name that "OK" returns.
TEST(PairedDeviceNameRules, TitleAndSavedNameFollowTheTrimRules)
{
    // Each row runs one whole edit. With "Kitchen" stored and three spaces typed, Done puts
    // "Laptop" back in the field, the title becomes "Laptop", and OK returns no edited name, so
    // the stored one is dropped.
    const struct
    {
        const char *name;
        std::optional<QString> stored; // the device's edited name before
        std::optional<QString> typed; // the field's text when the edit ends; none: no edit
        bool pressDone; // "Done"/Enter before "OK" (else "OK" with the edit still open)
        QString title; // shown after the edit
        std::optional<QString> saved; // editedAlias after "OK"
    } cases[] = {
        {"no edit, no name of its own", std::nullopt, std::nullopt, false, "Laptop", std::nullopt},
        {"no edit keeps the edited name", "Kitchen", std::nullopt, false, "Kitchen", "Kitchen"},
        {"new name with Done", std::nullopt, "Desk", true, "Desk", "Desk"},
        {"new name, OK without Done", std::nullopt, "Desk", false, "Desk", "Desk"},
        {"spaces around a name stay", std::nullopt, "  Desk ", false, "  Desk ", "  Desk "},
        {"emptied field shows the alias", "Kitchen", "", true, "Laptop", std::nullopt},
        {"spaces only show the alias", "Kitchen", "   ", true, "Laptop", std::nullopt},
        {"spaces only, OK without Done", "Kitchen", " \t", false, "Laptop", std::nullopt},
    };
    for (const auto &c : cases) {
        PairedDeviceEditor editor;
        editor.setAlias(QStringLiteral("Laptop"));
        editor.setEditedAlias(c.stored ? QVariant(*c.stored) : QVariant());
        // Without an edit the field still holds the shown name. In the first row OK therefore
        // passes "Laptop", and the editor must return null instead of saving the alias as a name
        // the user gave.
        QString field = editor.name();
        if (c.typed) {
            // Rows that skip Done leave this editing state open, so savedEditedAlias has to finish
            // the edit from the field's text itself.
            editor.setEditing(true);
            field = *c.typed;
            if (c.pressDone) {
                field = editor.finishNameEdit(field);
                EXPECT_FALSE(editor.isEditing()) << c.name;
                // The field shows the alias again when no name was given.
                EXPECT_EQ(field, c.saved ? *c.typed : QStringLiteral("Laptop")) << c.name;
            }
        }
        // Called before the title is checked: in the rows without Done the typed text reaches the
        // editor only through this call.
        const QVariant saved = editor.savedEditedAlias(field);
        EXPECT_EQ(editor.name(), c.title) << c.name;
        // A null variant means that the device has no name of its own; mapping it to nullopt keeps
        // it apart from a name that is an empty string.
        EXPECT_EQ(saved.isNull() ? std::nullopt : std::optional<QString>(saved.toString()), c.saved)
            << c.name;
    }
}

TEST(PairedDeviceNameRules, AnswerChangesOnlyTheEditableFields)
{
    FavoriteDevice device;
    device.id = QStringLiteral("id1");
    device.fingerprint = QStringLiteral("ab12");
    device.alias = QStringLiteral("Laptop");
    device.pairId = QStringLiteral("peer1");
    device.editedAlias = QStringLiteral("Old");
    // The dialog's own starting values, sent back untouched, must give an equal device. A field
    // that the properties and the answer treat differently would show up here.
    const FavoriteDevice unchanged
        = applyPairedDeviceAnswer(device, pairedDeviceDialogProperties(device));
    EXPECT_EQ(unchanged, device);

    // The null clears the stored "Old", so the device goes back to showing its alias. The id,
    // pairId and fingerprint are not in the answer and must come through from the original device.
    const FavoriteDevice edited = applyPairedDeviceAnswer(device,
        {{QStringLiteral("editedAlias"), QVariant::fromValue(nullptr)},
            {QStringLiteral("allowUpload"), false}, {QStringLiteral("hideDevice"), true}});
    EXPECT_EQ(edited.editedAlias, std::nullopt);
    EXPECT_FALSE(edited.allowUpload);
    EXPECT_FALSE(edited.allowOverwrite); // no value counts as unchecked
    EXPECT_TRUE(edited.hideDevice);
    EXPECT_EQ(edited.id, device.id);
    EXPECT_EQ(edited.pairId, device.pairId);
    EXPECT_EQ(edited.fingerprint, device.fingerprint);
}

TEST(DeviceRules, LookupAddressTakesThePortOnlyWhenItIsAWholeNumber)
{
    const struct
    {
        const char *text;
        std::optional<LookupAddress> expected;
    } cases[] = {
        {"", std::nullopt},
        {"192.168.0.7", LookupAddress {"192.168.0.7", 41284}},
        {"192.168.0.7:53317", LookupAddress {"192.168.0.7", 53317}},
        {"192.168.0.7:", LookupAddress {"192.168.0.7", 41284}},
        {"192.168.0.7:abc", LookupAddress {"192.168.0.7", 41284}},
        {"192.168.0.7:8080:rest", LookupAddress {"192.168.0.7", 8080}},
        {"192.168.0.7:70000", LookupAddress {"192.168.0.7", 70000}}, // fails to connect later
        {"not an address", LookupAddress {"not an address", 41284}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseLookupAddress(QString::fromUtf8(c.text), 41284), c.expected) << c.text;
}

TEST(DeviceRules, UnpairedDevicesLeaveOutExactlyThePairedFingerprints)
{
    NearbyDevicesState nearby;
    const auto device = [](const char *ip, const char *fingerprint) {
        Device d;
        d.ip = QString::fromUtf8(ip);
        d.fingerprint = QString::fromUtf8(fingerprint);
        d.alias = d.ip;
        return d;
    };
    nearby.devices.insert(QStringLiteral("10.0.0.3"), device("10.0.0.3", "cc"));
    nearby.devices.insert(QStringLiteral("10.0.0.1"), device("10.0.0.1", "aa"));
    nearby.devices.insert(QStringLiteral("10.0.0.2"), device("10.0.0.2", "bb"));
    FavoriteDevice paired;
    paired.fingerprint = QStringLiteral("aa");
    FavoriteDevice otherCase;
    otherCase.fingerprint = QStringLiteral("BB");

    QStringList ips;
    for (const Device &d : unpairedDevices(nearby, {paired, otherCase}))
        ips.append(d.ip);
    // The registry's order; a fingerprint differing only in case is not the paired one.
    EXPECT_EQ(ips, (QStringList {"10.0.0.3", "10.0.0.2"}));
    // A paired device that is not nearby must not be added to the list; the function only filters
    // what the registry holds.
    EXPECT_TRUE(unpairedDevices(NearbyDevicesState {}, {paired}).isEmpty());
}

TEST(DeviceRules, PageGeometry)
{
    // The page stops being compact at exactly 606, so both sides of the limit are checked.
    EXPECT_TRUE(isPairingPageCompact(605));
    EXPECT_FALSE(isPairingPageCompact(606));
    // Groups of four from the left: 18 characters make four full groups and a last one of two,
    // with no space after it.
    EXPECT_EQ(groupedFingerprint(QStringLiteral("0123456789abcdefXY")),
        QStringLiteral("0123 4567 89ab cdef XY"));

    // The window's width decides between compact and wide, with wide starting at 700, while the
    // page's own width decides on rounding and sides. The side space agrees with (page width -
    // 500) / 2 and never goes below 16: a 600 page gives 50, a 680 page gives 90, and a 480 page
    // in a wide window gives 16.
    const struct
    {
        double windowWidth;
        double pageWidth;
        DevicesListLayout expected;
    } cases[] = {
        // compact, narrower than 500 px: plain rows, edge to edge
        {480, 480, {false, false, 0, 0, 0, 0}},
        {699, 499, {false, false, 0, 0, 0, 0}},
        // compact from 500 px on: rounded, 16 px sides at least, 8 px above and below
        {500, 500, {false, true, 16, 16, 8, 8}},
        {600, 600, {false, true, 50, 50, 8, 8}},
        // wide: always rounded, 16 px above and below
        {700, 480, {true, true, 16, 16, 16, 16}},
        {900, 680, {true, true, 90, 90, 16, 16}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(devicesListLayout(c.windowWidth, pageInsetsOf(c.pageWidth, {}, false, false)),
            c.expected)
            << c.windowWidth << " " << c.pageWidth;
    }
}

// The dialog as the user meets it: its answer through the navigator.
TEST(PairedDeviceDialogTest, AnswersTheEditedDeviceOrNothing)
{
    UiHarness h;
    QPointer<Navigator> nav(&h.navigator());
    FavoriteDevice device;
    device.id = QStringLiteral("id1");
    device.fingerprint = QStringLiteral("ab12");
    device.alias = QStringLiteral("Laptop");

    // Opens the dialog, lets the caller act on it, and returns its answer once the dialog has
    // gone. It can be called repeatedly because it leaves the navigator empty.
    const auto run = [&](const std::function<void(QQuickItem *)> &act) {
        // Two levels of optional: the outer one is empty while the dialog is still open, the inner
        // one is empty when the dialog closed without a device. A single level could not tell
        // Cancel from no answer yet.
        std::optional<std::optional<FavoriteDevice>> result;
        auto task
            = [&]() -> QCoro::Task<> { result = co_await showPairedDeviceDialog(nav, device); };
        // A QCoro task starts at once and runs to its first suspension, so the dialog has been
        // requested when this returns. The lambda's captures live in the task object, not in the
        // coroutine, so both locals must stay in scope until the answer is there.
        auto running = task();
        QQuickItem *view = h.topRouteItem();
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and
        // this lambda returns a value.
        EXPECT_NE(view, nullptr);
        if (view)
            act(view);
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        // The answer can arrive while the route is still closing; without this wait the next run
        // could pick up the old dialog as its top route.
        EXPECT_TRUE(waitUntil([&] { return h.navigator().depth() == 0; }));
        return result.value_or(std::nullopt);
    };
    const auto click = [&](QQuickItem *view, const char *text) {
        QQuickItem *button = UiHarness::findByText(view, QString::fromUtf8(text));
        // A failed ASSERT leaves only this lambda. The test goes on, and the wait in run then
        // reports that no answer came.
        ASSERT_NE(button, nullptr) << text;
        h.click(button);
    };

    // Cancel answers with nothing, while OK without a change answers with an equal device, so a
    // caller can tell the two apart.
    EXPECT_EQ(run([&](QQuickItem *view) { click(view, "Cancel"); }), std::nullopt);
    EXPECT_EQ(run([&](QQuickItem *view) { click(view, "OK"); }), device);

    // A new name typed and confirmed without "Done" keeps its spaces; a permission
    // changed on the way is part of the answer.
    const std::optional<FavoriteDevice> edited = run([&](QQuickItem *view) {
        // The edit button is looked up by its tooltip, and the visibility check passes over a
        // hidden item that carries the same one.
        QQuickItem *edit = UiHarness::findItem(view, [](QQuickItem *i) {
            return i->isVisible()
                && i->property("tooltip").toString() == QLatin1String("Edit name");
        });
        ASSERT_NE(edit, nullptr);
        h.click(edit);
        QQuickItem *field = UiHarness::findItem(
            view, [](QQuickItem *i) { return i->objectName() == QLatin1String("nameField"); });
        ASSERT_NE(field, nullptr);
        // Keys go to whichever item has the focus, so typing before the field has it would be lost
        // or land elsewhere.
        ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
        // Selects the present name so that the typed text replaces it; otherwise the result would
        // be a mix of "Laptop" and " Desk ".
        QTest::keyClick(h.window(), Qt::Key_A, Qt::ControlModifier);
        h.type(QStringLiteral(" Desk "));
        // The device was made with its default permissions, which are on, so this one click turns
        // uploading off and leaves overwriting on.
        click(view, "Upload files");
        click(view, "OK");
    });
    ASSERT_TRUE(edited.has_value());
    EXPECT_EQ(edited->editedAlias, QStringLiteral(" Desk "));
    EXPECT_FALSE(edited->allowUpload);
    EXPECT_TRUE(edited->allowOverwrite);
}

// The page's reorder and rename through the controller, on real preferences.
class DevicesControllerTest : public ::testing::Test
{
protected:
    // The order of the members matters: favorites is built on the preferences of settings, and
    // pairing on favorites. Destruction runs the other way round, so the harness, which is handed
    // pointers to them, goes first.
    TestSettings settings;
    FavoriteDevicesService favorites {settings.persistence->prefs()};
    // No server: no request ever waits here.
    PairingService pairing {PairingService::Dependencies {.favorites = &favorites}};
    std::unique_ptr<UiHarness> h;

    // Takes all three out before adding them again, so that the order is A, B, C whatever the case
    // before left behind. The fingerprint, the lower-case letter, is the key for removal.
    void resetToABC()
    {
        for (const char *name : {"A", "B", "C"})
            runTask(favorites.remove(QString::fromUtf8(name).toLower()));
        for (const char *name : {"A", "B", "C"}) {
            FavoriteDevice d;
            d.id = QString::fromUtf8(name);
            d.fingerprint = QString::fromUtf8(name).toLower();
            d.alias = QString::fromUtf8(name);
            runTask(favorites.addOrReplace(d));
        }
    }

    void SetUp() override
    {
        // Stored before the harness exists, so that its controller finds the three devices from
        // the start.
        resetToABC();
        UiServices services;
        services.settings = settings.settings.get();
        services.favorites = &favorites;
        services.pairing = &pairing;
        h = std::make_unique<UiHarness>(services);
    }

    // The controller belongs to the harness's UI, so it can be used only after SetUp has made the
    // harness.
    DevicesController &controller() { return h->ui().facade<DevicesController>(); }

    // One-letter aliases joined in row order, so that a whole order compares as a string such as
    // "BCA".
    QString shownOrder()
    {
        QString names;
        for (const DeviceRow &row : controller().paired()->rows())
            names += row.name;
        return names;
    }
    // Loads the list from the preferences again instead of asking the service, so it proves what
    // was written and not just what is held in memory.
    QString storedOrder()
    {
        QString names;
        for (const FavoriteDevice &d :
            loadFavoriteDevices(settings.persistence->prefs(), Logger(QStringLiteral("test"))))
            names += d.alias;
        return names;
    }
};

TEST_F(DevicesControllerTest, ReorderStoresTheDroppedOrder)
{
    // The target is the final position, not a gap between rows: moving 0 to 2 in ABC takes A out
    // and puts it last, giving BCA.
    const struct
    {
        int from;
        int to;
        const char *expected;
    } cases[] = {
        {0, 2, "BCA"}, // the first dragged below the third
        {2, 0, "CAB"}, {1, 2, "ACB"}, {1, 1, "ABC"},
        {3, 0, "ABC"}, // outside the list: nothing moves
    };
    for (const auto &c : cases) {
        resetToABC();
        // The reset goes through the service, so this also makes sure that the controller has
        // followed before the indices are used.
        ASSERT_EQ(shownOrder(), QStringLiteral("ABC"));
        controller().reorder(c.from, c.to);
        // Waited for because the write may finish after reorder has returned.
        EXPECT_TRUE(waitUntil([&] { return storedOrder() == QString::fromUtf8(c.expected); }))
            << c.from << "->" << c.to << ": " << storedOrder().toStdString();
        EXPECT_EQ(shownOrder(), QString::fromUtf8(c.expected));
    }
}

// Each row of the page is handed its list: it spans the list's width, so its delete button
// and drag handle sit at the trailing edge, and its handle has a list to reorder. A row
// that named the list by a name of its own got nothing, and stayed as narrow as its content.
TEST_F(DevicesControllerTest, RowsSpanTheListAndReachItForReordering)
{
    UiServices services;
    services.settings = settings.settings.get();
    services.favorites = &favorites;
    services.pairing = &pairing;
    // A second harness on the same services, this time with the actual page in its window, since
    // the fixture's own harness is given no page to show.
    UiHarness page(services, R"(
import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens
ApplicationWindow {
    width: 600
    height: 800
    visible: true
    Component.onCompleted: Root.attachWindow(this)
    DevicesPage { anchors.fill: parent }
}
)");
    ASSERT_NE(page.window(), nullptr);
    QQuickItem *list = UiHarness::findItem(page.window()->contentItem(),
        [](QQuickItem *item) { return item->objectName() == QStringLiteral("pairedDevices"); });
    ASSERT_NE(list, nullptr);
    QQuickItem *row = nullptr;
    // A list view creates its rows when it lays itself out and returns null for an index that has
    // no item yet, so the call is repeated until the first row exists.
    ASSERT_TRUE(waitUntil([&] {
        QMetaObject::invokeMethod(
            list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0));
        return row != nullptr;
    }));
    EXPECT_EQ(row->property("list").value<QQuickItem *>(), list);
    // Rules out the case where row and list are equally wide only because both are still zero.
    EXPECT_GT(list->width(), 0);
    EXPECT_EQ(row->width(), list->width());

    // The row must follow a new width and not just copy the first one. Layout happens after the
    // resize, hence the wait.
    page.window()->resize(900, 680);
    EXPECT_TRUE(waitUntil([&] { return row->width() == list->width(); }))
        << row->width() << " vs " << list->width();
}

TEST_F(DevicesControllerTest, RenameStoresOnlyANewNonBlankNameWithoutSurroundingSpaces)
{
    const struct
    {
        const char *typed;
        const char *stored;
    } cases[] = {
        {"   ", "Desk"}, // white space only: nothing stored
        {"Desk", "Desk"}, // the same name: nothing stored
        {"  Kitchen  ", "Kitchen"},
    };
    // The starting name for every case. The first two must leave it as it is, so "Desk" is still
    // there when the third replaces it.
    runTask(settings.settings->setDeviceName(QStringLiteral("Desk")));
    for (const auto &c : cases) {
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            co_await controller().runEditOwnName();
            done = true;
        };
        auto running = run();
        QQuickItem *view = h->topRouteItem();
        ASSERT_NE(view, nullptr);
        // Selects the present name, so that the typed text replaces it instead of being added to
        // it.
        QTest::keyClick(h->window(), Qt::Key_A, Qt::ControlModifier);
        h->type(QString::fromUtf8(c.typed));
        // Enter confirms the dialog. Here the spaces around a name are cut off, unlike in the
        // paired device's dialog, where " Desk " is kept as typed.
        h->key(Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return done; })) << c.typed;
        EXPECT_EQ(settings.settings->state().deviceName, QString::fromUtf8(c.stored)) << c.typed;
        // The next case opens the same dialog, so this one must have left the navigator first.
        EXPECT_TRUE(waitUntil([&] { return h->navigator().depth() == 0; }));
    }
}

TEST_F(DevicesControllerTest, ApprovingARequestThatNoLongerWaitsStoresNothing)
{
    // The pairing service has never been told of this candidate, so the page shows a request that
    // nothing is waiting on.
    FavoriteDevice candidate;
    candidate.id = QStringLiteral("new");
    candidate.fingerprint = QStringLiteral("dd");
    candidate.alias = QStringLiteral("D");
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        co_await showPairingRequestPage(h->ui(), candidate);
        done = true;
    };
    auto running = run();
    QQuickItem *page = h->topRouteItem();
    ASSERT_NE(page, nullptr);
    QQuickItem *approve = UiHarness::findByText(page, QStringLiteral("Approve"));
    ASSERT_NE(approve, nullptr);
    h->click(approve);
    // Approve must still close the page and let the coroutine finish, even though there is no
    // request left to answer.
    EXPECT_TRUE(waitUntil([&] { return done; }));
    // Had the approval been stored, the candidate's alias would make this "ABCD".
    EXPECT_EQ(storedOrder(), QStringLiteral("ABC"));
}

class PairingPageTest : public ::testing::Test
{
protected:
    UiHarness h;

    FavoriteDevice candidate()
    {
        FavoriteDevice c;
        c.id = QStringLiteral("new");
        c.fingerprint = QStringLiteral("00112233445566778899aabbccddeeff");
        // Markup in a name that another device chooses: the page must show the tags as they are
        // written.
        c.alias = QStringLiteral("<b>Kitchen</b>");
        c.ip = QStringLiteral("10.0.0.9");
        c.deviceType = DeviceType::linux;
        return c;
    }

    // Reads the request object from the view's QML property. The result is null if the property is
    // missing or holds another type, so callers assert on it before use.
    PairingRequest *requestOf(QObject *view)
    {
        return qobject_cast<PairingRequest *>(
            QQmlProperty::read(view, QStringLiteral("request")).value<QObject *>());
    }
};

TEST_F(PairingPageTest, KeysMeantForAnotherWindowDoNotAnswerAndEscapeDeclinesOnce)
{
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        co_await showPairingRequestPage(h.ui(), candidate());
        done = true;
    };
    auto running = run();
    QQuickItem *page = h.topRouteItem();
    ASSERT_NE(page, nullptr);
    PairingRequest *request = requestOf(h.navigator().routeViews().constLast());
    ASSERT_NE(request, nullptr);
    // Attached before the first key is sent, so that no answer escapes the count.
    QSignalSpy answers(request, &PairingRequest::answeredChanged);

    // The name as plain text, the fingerprint grouped for reading.
    QQuickItem *name = UiHarness::findItem(
        page, [](QQuickItem *i) { return i->objectName() == QLatin1String("requesterName"); });
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("<b>Kitchen</b>"));
    EXPECT_EQ(name->property("textFormat").toInt(), int(Qt::PlainText));
    QQuickItem *fingerprint = UiHarness::findItem(page,
        [](QQuickItem *i) { return i->objectName() == QLatin1String("requesterFingerprint"); });
    ASSERT_NE(fingerprint, nullptr);
    EXPECT_EQ(fingerprint->property("text").toString(),
        QStringLiteral("0011 2233 4455 6677 8899 aabb ccdd eeff"));

    // No button holds the focus: Enter, Space and the Select key reach nothing.
    QQuickItem *focused = h.window()->activeFocusItem();
    // No focused item at all is fine too; what must not happen is a button holding the focus,
    // because Enter or Space would then press it.
    EXPECT_TRUE(!focused || !focused->inherits("QQuickAbstractButton"))
        << (focused ? focused->metaObject()->className() : "");
    h.key(Qt::Key_Return);
    h.key(Qt::Key_Space);
    h.key(Qt::Key_Enter);
    // The path of the Select key, which goes through the navigator and not through a key event.
    h.navigator().activateFocusedControl();
    // That nothing happens cannot be waited for, so the event loop gets 50 ms in which a wrong
    // answer could still arrive.
    QTest::qWait(50);
    EXPECT_FALSE(request->isAnswered());
    EXPECT_EQ(h.navigator().depth(), 1);

    // Escape leaves the page: one answer, the decline.
    h.key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return done; }));
    // Leaving the page after the answer must not count as a second one.
    EXPECT_EQ(answers.count(), 1);
}

TEST_F(PairingPageTest, DeclineAnswersOnceAndClosesThePage)
{
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        co_await showPairingRequestPage(h.ui(), candidate());
        done = true;
    };
    auto running = run();
    QQuickItem *page = h.topRouteItem();
    ASSERT_NE(page, nullptr);
    PairingRequest *request = requestOf(h.navigator().routeViews().constLast());
    ASSERT_NE(request, nullptr);
    // Counts from before the click, so a second answer given while the page closes would show up
    // as 2.
    QSignalSpy answers(request, &PairingRequest::answeredChanged);
    QQuickItem *decline = UiHarness::findByText(page, QStringLiteral("Decline"));
    ASSERT_NE(decline, nullptr);
    h.click(decline);
    EXPECT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(answers.count(), 1);
    // Checked without a wait: the route must already be gone when the awaited call returns.
    EXPECT_EQ(h.navigator().depth(), 0);
}

} // namespace
