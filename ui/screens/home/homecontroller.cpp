/*
 * Runs the home screen: its start-up, the selected tab, the unread count, the floating button and
 * the server error sheet. attach() starts the one-time start-up, and afterFirstFrame() runs its
 * steps through an environment object that reaches the services. Values taken from the services
 * are cached in members, so that signals go out only on a real change. Tab requests from QML and
 * from HomeScreen go through selectTab(), which updates the shared tab state and the cached tab.
 * The floating button is worked out from the tab, the grid setting and the inbox selection, so a
 * change in one of these signals it too.
 */
#include "ui/screens/home/homecontroller.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "core/persistence/persistenceservice.h"
#include "core/state/statechangesignal.h"
#include "core/util/errortext.h"
#include "i18n/localescope.h"
#include "net/discovery/discoveryservice.h"
#include "net/network/networkstateservice.h"
#include "ui/context/desktopshell.h"
#include "ui/context/homescreen.h"
#include "ui/context/uicontext.h"
#include "ui/screens/home/homestartupsteps.h"
#include "ui/shell/dialogs/shareddialogs.h"
#include "ui/shell/files/filerules.h"
#include "ui/shell/navigation/navigator.h"
#include "ui/shell/util/coalescedcall.h"

#include <QQuickWindow>
#include <QTimer>
#include <exception>

namespace parcelo {

namespace {

const Logger &homeLogger()
{
    static const Logger logger(QStringLiteral("HomePage"));
    return logger;
}

// A window that never draws (hidden at start) must still start the server: the steps run
// this long after the home page exists at the latest.
constexpr std::chrono::milliseconds kFirstFrameWait {1000};

// The steps' view of the services and of the home screen.
class ServicesStartupEnvironment final : public HomeStartupEnvironment
{
public:
    ServicesStartupEnvironment(UiContext &ui, QPointer<HomeController> home)
        : m_ui(&ui)
        , m_home(std::move(home))
    {
    }

    // Also false once the controller itself is gone, so a start-up that outlives it sees the home
    // page as unmounted.
    bool isMounted() const override { return m_home && m_home->isMounted(); }

    QCoro::Task<> syncWindowBrightness() override
    {
        // Without a shell the task simply completes, so the start-up steps go on. The other steps
        // treat a missing service in the same way.
        if (DesktopShell *shell = m_ui->services().shell)
            co_await shell->syncWindowBrightness();
    }

    QCoro::Task<> refreshNetworkState() override
    {
        if (NetworkStateService *network = m_ui->services().networkState)
            network->dispatch(RefreshNetworkStateAction {});
        // Nothing here is awaited; this statement is what makes the function a coroutine that can
        // return a Task.
        co_return;
    }

    QCoro::Task<> startServer() override
    {
        if (ServerService *server = m_ui->services().server)
            co_await server->startFromSettings();
    }

    bool portMigrated() const override
    {
        const auto &persistence = m_ui->services().persistence;
        return persistence && persistence->portMigrated();
    }

    QString portMigratedNotice() const override
    {
        return m_ui->localeScope().catalog()->notices().portMigrated();
    }

    void showInfoSnackBar(const QString &text) override
    {
        m_ui->navigator().showInfoSnackBar(text);
    }

    void showErrorSnackBar(const QString &text) override
    {
        m_ui->navigator().showErrorSnackBar(text);
    }

    QCoro::Task<> smartScanAfterRestart() override
    {
        if (DiscoveryService *discovery = m_ui->services().discovery)
            co_await discovery->smartScan(/*afterRestart=*/true);
    }

    void scheduleAutostartSync() override
    {
        DesktopShell *shell = m_ui->services().shell;
        if (!shell)
            return;
        // The UiContext is the timer's context object, so the call is dropped if it is destroyed
        // during the delay.
        QTimer::singleShot(
            kAutostartSyncDelay, m_ui, [shell] { shell->syncAutostartFromSettings(); });
    }

private:
    QPointer<UiContext> m_ui;
    QPointer<HomeController> m_home;
};

} // namespace

HomeController::HomeController(UiContext &ui)
    : m_ui(ui)
{
    const UiServices &services = ui.services();
    if (services.server)
        connect(new StateChangeSignal(*services.server, this), &StateChangeSignal::changed, this,
            &HomeController::serverErrorChanged);
    if (services.receiveHistory) {
        // Counted four times a second at most: files can arrive hundreds a second.
        auto *count = new CoalescedCall([this] { countUnread(); }, this, CoalescedCall::kBurst);
        // The signal goes to the coalescing object and not straight to countUnread(), so a burst
        // of received files does not walk the whole history for each one.
        connect(new StateChangeSignal(*services.receiveHistory, this), &StateChangeSignal::changed,
            count, &CoalescedCall::request);
        // The first count is made directly, so the number is right as soon as the controller
        // exists.
        countUnread();
    }
    if (services.settings) {
        // Cached because the signal below fires for any settings change; the comparison with this
        // value filters out changes that do not concern the grid.
        m_gridView = services.settings->state().gridView;
        connect(new StateChangeSignal(*services.settings, this), &StateChangeSignal::changed, this,
            [this] {
                const bool gridView = m_ui.services().settings->state().gridView;
                if (gridView == m_gridView)
                    return;
                m_gridView = gridView;
                Q_EMIT gridViewChanged();
                // The floating button depends on the grid setting, so it has to be read again as
                // well.
                Q_EMIT floatingButtonChanged();
            });
    }
    HomeScreen &screen = ui.homeScreen();
    m_currentTab = screen.tab().state();
    // What other screens ask of the home screen.
    connect(&screen, &HomeScreen::tabRequested, this, [this](HomeTab tab) { selectTab(int(tab)); });
    connect(&screen, &HomeScreen::inboxSelectingChanged, this, &HomeController::setInboxSelecting);
}

HomeController::~HomeController() = default;

HomeController *HomeController::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<HomeController>(qml);
}

// May be called repeatedly. A null page only clears the stored one, and a later page replaces it
// without running the start-up a second time.
void HomeController::attach(QQuickItem *homePage)
{
    m_ui.homeScreen().setPage(homePage);
    if (!homePage || m_startupStarted)
        return;
    m_startupStarted = true;
    QPointer<HomeController> self(this);
    // The frame signal and the timer each hold their own copy of the lambda below. The shared flag
    // makes the copies agree on which came first; a plain captured bool would let the start-up run
    // twice.
    auto start = std::make_shared<bool>(false);
    auto run = [self, start] {
        if (!self || *start)
            return;
        *start = true;
        runDetached(self->afterFirstFrame(), homeLogger());
    };
    // Qt may emit frameSwapped from its render thread. Passing this as the context brings the call
    // to the controller's thread, and the connection ends after one frame.
    QQuickWindow *window = homePage->window();
    if (window && window->isVisible())
        connect(window, &QQuickWindow::frameSwapped, this, run, Qt::SingleShotConnection);
    // For a visible window this is only the fallback: if the first frame comes after 40 ms the
    // start-up runs then, and the timer at 1000 ms finds the flag set. A hidden or missing window
    // gives 0 ms, which means the next pass of the event loop.
    QTimer::singleShot(
        window && window->isVisible() ? kFirstFrameWait : std::chrono::milliseconds(0), this, run);
}

QCoro::Task<> HomeController::afterFirstFrame()
{
    // The steps below wait on services, and the controller may be destroyed meanwhile, so no
    // member is touched after them without this check.
    QPointer<HomeController> self(this);
    m_ui.homeScreen().tab().dispatch(SetHomeTab {kInitialHomeTab});
    co_await runHomeStartupSteps(std::make_shared<ServicesStartupEnvironment>(m_ui, self));
    if (!self)
        co_return;
    // Sleep and wake are handled only from here on, after the first scan.
    if (DesktopShell *shell = m_ui.services().shell)
        shell->registerSleepHandler();
    // hasServerError() depends on m_startupDone, so the signal is sent here although the server
    // state itself may not have changed. If the page has gone by now, the flag stays false and no
    // error is reported.
    if (isMounted()) {
        m_startupDone = true;
        Q_EMIT serverErrorChanged();
    }
}

bool HomeController::isMounted() const
{
    return m_ui.homeScreen().isMounted();
}

bool HomeController::hasServerError() const
{
    // Before start-up has finished a server that is still starting is no error.
    const ServerService *server = m_ui.services().server;
    // A server state without a value means that no server is running. A missing service is not
    // reported as an error.
    return m_startupDone && server && !server->state().has_value();
}

bool HomeController::gridView() const
{
    return m_gridView;
}

// Recounts the whole history, with a null history counting as zero. Three entries of which two are
// unread give 2, and the signal goes out only if the total was something else before.
void HomeController::countUnread()
{
    int unread = 0;
    if (const HistoryList &history = m_ui.services().receiveHistory->state()) {
        for (const HistoryEntry &entry : *history)
            unread += entry.unread ? 1 : 0;
    }
    if (unread == m_totalUnread)
        return;
    m_totalUnread = unread;
    Q_EMIT totalUnreadChanged();
}

// Indexes come from QML as plain numbers, so those below 0 or above the about tab are ignored
// before the cast to HomeTab.
void HomeController::selectTab(int index)
{
    if (index < 0 || index > int(HomeTab::about))
        return;
    const HomeTab tab = HomeTab(index);
    // Must be worked out before m_currentTab is overwritten, as it compares the old tab with the
    // new one.
    const bool quickScanDue = isQuickScanDue(m_currentTab, tab);
    m_ui.homeScreen().tab().dispatch(SetHomeTab {tab});
    if (tab != m_currentTab) {
        // Stored before the signals, because floatingButton() reads it when their handlers ask for
        // the new button.
        m_currentTab = tab;
        Q_EMIT currentTabChanged();
        Q_EMIT floatingButtonChanged();
    }
    if (quickScanDue) {
        if (DiscoveryService *discovery = m_ui.services().discovery)
            runDetached(discovery->quickScan(), homeLogger());
    }
}

void HomeController::setInboxSelecting(bool selecting)
{
    // Reports that arrive while the home page is not mounted are ignored, and so are repeats of
    // the same value.
    if (!isMounted() || selecting == m_inboxSelecting)
        return;
    m_inboxSelecting = selecting;
    Q_EMIT floatingButtonChanged();
}

void HomeController::selectDestination(int index, bool fromDrawer)
{
    switch (destinationAction(index, fromDrawer)) {
    case DestinationAction::selectTab:
        selectTab(index);
        break;
    case DestinationAction::pushSettingsPage:
        pushPage(HomeTab::settings);
        break;
    case DestinationAction::pushAboutPage:
        pushPage(HomeTab::about);
        break;
    case DestinationAction::showServerErrorSheet:
        showServerErrorSheet();
        break;
    }
}

// The compact layout keeps only the tabs up to devices. If a later one is open, such as about, the
// selection moves to the inbox. This relies on the order of the HomeTab values.
void HomeController::setCompactLayout(bool compact)
{
    m_compact = compact;
    if (!compact || m_currentTab <= HomeTab::devices)
        return;
    // After the frame, as the layout has already switched.
    QPointer<HomeController> self(this);
    QTimer::singleShot(0, this, [self] {
        // Checked again because the window may have been widened or another tab chosen before the
        // timer ran.
        if (self && self->m_compact && self->m_currentTab > HomeTab::devices)
            self->selectTab(int(HomeTab::inbox));
    });
}

void HomeController::pushSettingsPage()
{
    pushPage(HomeTab::settings);
}

// Only settings and about exist as pushed pages; any other tab is ignored.
void HomeController::pushPage(HomeTab tab)
{
    const TextCatalogPtr texts = m_ui.localeScope().catalog();
    if (tab == HomeTab::settings)
        m_ui.navigator().pushPage(QStringLiteral("Parcelo.Screens"), QStringLiteral("SettingsPage"),
            texts->settings().title(), {{QStringLiteral("asTab"), false}});
    else if (tab == HomeTab::about)
        pushAboutPage(texts->about().title());
}

void HomeController::pushAboutPage(const QString &name)
{
    // Its bar holds only the back button; a screen reader still hears the page's name.
    RouteRequest request;
    request.type = QStringLiteral("PageRoute");
    request.properties = {
        {QStringLiteral("title"), QString()},
        {QStringLiteral("accessibleName"), name},
        {QStringLiteral("page"),
            QVariant::fromValue(
                m_ui.component(QStringLiteral("Parcelo.Screens"), QStringLiteral("AboutPage")))},
        {QStringLiteral("pageProperties"), QVariantMap {{QStringLiteral("asTab"), false}}},
    };
    m_ui.navigator().show(std::move(request));
}

HomeController::FloatingButton HomeController::floatingButton() const
{
    // Converted by number, so FloatingButton must number its buttons in the same way as the result
    // of floatingButtonFor().
    return FloatingButton(int(floatingButtonFor(m_currentTab, gridView(), m_inboxSelecting)));
}

void HomeController::pressFloatingButton()
{
    Navigator &navigator = m_ui.navigator();
    switch (floatingButton()) {
    case FloatingButton::QuickOptions: {
        RouteRequest request;
        request.module = QStringLiteral("Parcelo.Screens");
        request.type = QStringLiteral("UploadQuickOptionsSheet");
        navigator.show(std::move(request));
        break;
    }
    // Both buttons invert the stored setting. The button itself changes only when the settings
    // service reports its new state to the handler in the constructor.
    case FloatingButton::ShowList:
    case FloatingButton::ShowGrid:
        if (SettingsService *settings = m_ui.services().settings)
            runDetached(settings->setGridView(!settings->state().gridView), homeLogger());
        break;
    case FloatingButton::AddDevice: {
        RouteRequest request;
        request.module = QStringLiteral("Parcelo.Screens");
        request.type = QStringLiteral("NearbyDevicesDialog");
        navigator.show(std::move(request));
        break;
    }
    case FloatingButton::None:
        break;
    }
}

void HomeController::showServerErrorSheet()
{
    runDetached(runServerErrorSheet(), homeLogger());
}

// Restarts the server if the user asks for it in the sheet, then reports the outcome and scans.
// Closing the sheet in another way gives false and changes nothing.
QCoro::Task<> HomeController::runServerErrorSheet()
{
    QPointer<HomeController> self(this);
    QPointer<Navigator> navigator(&m_ui.navigator());
    const TextCatalogPtr texts = m_ui.localeScope().catalog();
    const bool restart = co_await showNoticeSheet(navigator, texts->serverError().title(),
        texts->serverError().message(), texts->serverError().restartServer(), true);
    if (!restart || !self)
        co_return;
    ServerService *server = m_ui.services().server;
    if (!server)
        co_return;
    // The exception is kept, not handled in the catch block, so that the check on self comes first
    // for success and failure alike.
    std::exception_ptr failure;
    try {
        co_await server->restart();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (isMounted())
            m_ui.navigator().showErrorSnackBar(errorText(failure));
        co_return;
    }
    // Only the message depends on the page being mounted; the scan after a successful restart runs
    // either way.
    if (isMounted())
        m_ui.navigator().showInfoSnackBar(
            m_ui.localeScope().catalog()->notices().serverRestarted());
    if (DiscoveryService *discovery = m_ui.services().discovery)
        co_await discovery->quickScan();
}

QString HomeController::ownDragFormat() const
{
    // MIME type names are plain ASCII, so the Latin-1 conversion gives QML the exact text of the
    // constant.
    return QString::fromLatin1(kOwnDragMimeType);
}

} // namespace parcelo
