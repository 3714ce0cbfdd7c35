/*
 * Feeds the network log page with the log lines as a list model and with rows of facts about the
 * computer and the program. Each new state of the log goes through NetworkLogLinesModel::update(),
 * which picks a row change from the line counts. The facts are gathered anew on every request;
 * changes in settings, network, language or screens merely raise infoChanged through bumpInfo().
 * Copying uses the same lines and rows as the page, and a reset waits for confirmation before
 * resetAppData() is called.
 */
#include "ui/screens/networklog/networklogcontroller.h"

#include "core/async/rundetached.h"
#include "core/settings/settingsservice.h"
#include "core/state/statechangesignal.h"
#include "i18n/localescope.h"
#include "net/network/networkstateservice.h"
#include "ui/context/uicontext.h"
#include "ui/screens/networklog/appdatareset.h"
#include "ui/shell/dialogs/shareddialogs.h"
#include "ui/shell/navigation/navigator.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSysInfo>

namespace parcelo {

namespace {

const Logger &pageLog()
{
    static const Logger logger(QStringLiteral("NetworkLogPage"));
    return logger;
}

// What the system tells about this computer (no identifier that would single it out).
InfoFields deviceInformation()
{
    InfoFields fields {
        {QStringLiteral("kernelType"), QSysInfo::kernelType()},
        {QStringLiteral("kernelVersion"), QSysInfo::kernelVersion()},
        {QStringLiteral("productType"), QSysInfo::productType()},
        {QStringLiteral("productVersion"), QSysInfo::productVersion()},
        {QStringLiteral("prettyProductName"), QSysInfo::prettyProductName()},
        {QStringLiteral("cpuArchitecture"), QSysInfo::currentCpuArchitecture()},
        {QStringLiteral("hostName"), QSysInfo::machineHostName()},
        {QStringLiteral("qtVersion"), QString::fromLatin1(qVersion())},
    };
    // platformName() belongs to the GUI application, so the cast tests for one; under a plain
    // QCoreApplication the field is left out.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        fields.append({QStringLiteral("platform"), QGuiApplication::platformName()});
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (!desktop.isEmpty())
        fields.append({QStringLiteral("desktop"), desktop});
    const QString session = qEnvironmentVariable("XDG_SESSION_TYPE");
    if (!session.isEmpty())
        fields.append({QStringLiteral("sessionType"), session});
    return fields;
}

// None means there is no GUI application to ask, an empty list that it has no screens. The point
// given per display is the corner of its available area: a 30 pixel panel along the top of a
// screen at 0,0 makes it 0,30.
std::optional<QList<DisplayFacts>> displayList()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    QList<DisplayFacts> displays;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QScreen *screen = screens.at(i);
        const QRect available = screen->availableGeometry();
        displays.append({QString::number(i), screen->name(), screen->size(), available.topLeft(),
            available.size(), screen->devicePixelRatio()});
    }
    return displays;
}

} // namespace

NetworkLogLinesModel::NetworkLogLinesModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// Tells the change from the counts alone, expecting one call per change. One line more is an
// append, and an equal count above zero is a full log that moved on by one line. Anything else,
// such as a cleared log, resets the model, which costs a view the state it keeps per row.
void NetworkLogLinesModel::update(NetworkLogList next)
{
    const int oldCount = rowCount();
    const int newCount = next ? int(next->size()) : 0;
    if (next && m_lines && newCount == oldCount + 1) {
        beginInsertRows({}, oldCount, oldCount);
        m_lines = std::move(next);
        endInsertRows();
        return;
    }
    if (next && m_lines && newCount == oldCount && newCount > 0) {
        // Full: the oldest line went, the newest came.
        beginRemoveRows({}, 0, 0);
        // Hides the oldest line while m_lines is still the old list, so that rowCount() and data()
        // agree with what has been announced between the two steps. With A B C shown and B C D to
        // come, the skip leaves B C as rows 0 and 1; then row 2 is inserted and the new list, read
        // without a skip, gives B C D.
        m_skip = 1;
        endRemoveRows();
        beginInsertRows({}, newCount - 1, newCount - 1);
        m_lines = std::move(next);
        m_skip = 0;
        endInsertRows();
        return;
    }
    beginResetModel();
    m_lines = std::move(next);
    endResetModel();
}

int NetworkLogLinesModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_lines)
        return 0;
    return int(m_lines->size()) - m_skip;
}

QVariant NetworkLogLinesModel::data(const QModelIndex &index, int role) const
{
    // Passing this check means the row is below rowCount(), which is 0 without a list, so m_lines
    // is set and row plus m_skip stays inside it.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LogEntry &entry = (*m_lines)[std::size_t(index.row() + m_skip)];
    switch (role) {
    case PrefixRole:
        return logLinePrefix(entry);
    case TextRole:
    case Qt::DisplayRole:
        return entry.log;
    default:
        return {};
    }
}

QHash<int, QByteArray> NetworkLogLinesModel::roleNames() const
{
    return {{PrefixRole, "prefix"}, {TextRole, "text"}};
}

NetworkLogController::NetworkLogController(UiContext &ui)
    : m_ui(ui)
{
    const UiServices &services = ui.services();
    if (NetworkLogService *log = services.networkLog) {
        m_model.update(log->state());
        auto *changed = new StateChangeSignal(*log, this);
        connect(changed, &StateChangeSignal::changed, this, [this, log] {
            // Read before the update, as emptyChanged is due only when the log goes from empty to
            // filled or back.
            const bool wasEmpty = isEmpty();
            m_model.update(log->state());
            if (wasEmpty != isEmpty())
                Q_EMIT emptyChanged();
        });
    }
    // Settings supply the device name and port, the network state the local addresses, the
    // catalogue the texts and the screens the display list, so a change in these calls for new
    // rows.
    if (SettingsService *settings = services.settings) {
        connect(new StateChangeSignal(*settings, this), &StateChangeSignal::changed, this,
            &NetworkLogController::bumpInfo);
    }
    if (NetworkStateService *network = services.networkState) {
        connect(new StateChangeSignal(*network, this), &StateChangeSignal::changed, this,
            &NetworkLogController::bumpInfo);
    }
    connect(&ui.localeScope(), &LocaleScope::catalogChanged, this, &NetworkLogController::bumpInfo);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::screenAdded, this, &NetworkLogController::bumpInfo);
        connect(app, &QGuiApplication::screenRemoved, this, &NetworkLogController::bumpInfo);
    }
}

NetworkLogController::~NetworkLogController() = default;

NetworkLogController *NetworkLogController::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<NetworkLogController>(qml);
}

void NetworkLogController::bumpInfo()
{
    ++m_infoRevision;
    Q_EMIT infoChanged();
}

// A missing service leaves its facts at the defaults of SystemFacts, so the rows can still be
// built from the rest.
SystemFacts NetworkLogController::facts(QSizeF pageSize) const
{
    const UiServices &services = m_ui.services();
    SystemFacts facts;
    if (services.settings) {
        facts.settings = services.settings->state();
        facts.deviceName = facts.settings.deviceName;
        facts.port = facts.settings.port;
    }
    if (services.networkState)
        facts.localIps = services.networkState->state().localIps;
    facts.osText
        = osText(QSysInfo::kernelType() == QLatin1StringView("linux") ? QStringLiteral("Linux")
                                                                      : QSysInfo::kernelType(),
            QSysInfo::prettyProductName(), QLocale::system().name());
    facts.commandLine
        = commandLineText(QCoreApplication::applicationFilePath(), services.arguments);
    facts.deviceInfo = deviceInformation();
    facts.displays = displayList();
    facts.pageSize = pageSize;
    return facts;
}

QVariantList NetworkLogController::infoRows(qreal pageWidth, qreal pageHeight) const
{
    QVariantList rows;
    const TextCatalogPtr texts = m_ui.localeScope().catalog();
    for (const InfoRow &row : systemInfoRows(facts(QSizeF(pageWidth, pageHeight)), *texts))
        rows.append(QVariantMap {
            {QStringLiteral("label"), row.label}, {QStringLiteral("value"), row.value}});
    return rows;
}

QString NetworkLogController::logText() const
{
    QStringList lines;
    if (const NetworkLogList &log = m_model.lines()) {
        for (const LogEntry &entry : *log)
            lines << logLineText(entry);
    }
    return lines.join(u'\n');
}

// False means that no clipboard could be had. The text is copied even when the page has gone; only
// the notice depends on it.
bool NetworkLogController::copyToClipboard(const QString &text, const QPointer<QQuickItem> &page)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    QClipboard *clipboard = app ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard)
        return false;
    clipboard->setText(text);
    if (page)
        m_ui.navigator().showInfoSnackBar(m_ui.localeScope().catalog()->notices().copied());
    return true;
}

void NetworkLogController::copyLog(QQuickItem *page)
{
    if (!isEmpty())
        copyToClipboard(logText(), page);
}

void NetworkLogController::clearLog()
{
    if (NetworkLogService *log = m_ui.services().networkLog)
        log->clear();
}

void NetworkLogController::copySystemInfo(QQuickItem *page)
{
    const QSizeF size = page ? page->size() : QSizeF();
    const TextCatalogPtr texts = m_ui.localeScope().catalog();
    copyToClipboard(systemInfoCopyText(systemInfoRows(facts(size), *texts)), page);
}

void NetworkLogController::confirmReset(QQuickItem *page)
{
    runDetached(runConfirmReset(page), pageLog());
}

// The page is held as a QPointer in the coroutine's frame because the item may be destroyed while
// the dialog waits for an answer; the check after the wait then finds it null and nothing is
// reset.
QCoro::Task<> NetworkLogController::runConfirmReset(QPointer<QQuickItem> page)
{
    const TextCatalogPtr texts = m_ui.localeScope().catalog();
    QPointer<Navigator> navigator = &m_ui.navigator();
    const std::optional<bool> confirmed = co_await showConfirmDialog(
        navigator, texts->confirm().resetTitle(), texts->confirm().resetMessage());
    // Covers a "no" and a missing answer alike, since an empty optional is not equal to true.
    if (confirmed != true || !page)
        co_return;
    QPointer<NetworkLogController> self = this;
    const QStringList refused = co_await resetAppData(m_ui.services(), QDir::homePath());
    // An empty list means the reset ran, so there is nothing to report. self is tested first
    // because m_ui below belongs to the controller, which may be gone after the wait.
    if (!self || refused.isEmpty())
        co_return;
    if (navigator) {
        navigator->showErrorSnackBar(m_ui.localeScope().catalog()->networkLog().resetRefused(
            refused.join(QStringLiteral(", "))));
    }
}

} // namespace parcelo
