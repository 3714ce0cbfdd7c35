/*
 * Listens to the history, favorites, settings, server, transfer and locale sources and turns their
 * changes into the rows, chips, selection and transfer card of the Inbox. History, favorites,
 * server and progress signals set a dirty flag and request one coalesced update(), which loads the
 * rows first and then derives the senders from their tally. updateSenders() settles the chosen
 * sender, and the filter, subtitles, chips and unread counts follow from it in that order. User
 * operations turn a visible row into its entry and start a detached action. A selection that no
 * longer matches the shown rows ends itself on a later turn of the event loop.
 */
#include "ui/screens/inbox/inboxcontroller.h"

#include "core/async/rundetached.h"
#include "core/records/settingsstate.h"
#include "core/settings/settingsservice.h"
#include "core/state/statechangesignal.h"
#include "i18n/applocale.h"
#include "i18n/localescope.h"
#include "net/server/serverservice.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/history/receivehistoryservice.h"
#include "transfer/progress/transferprogressservice.h"
#include "ui/context/homescreen.h"
#include "ui/context/uicontext.h"
#include "ui/shell/navigation/navigator.h"
#include "ui/shell/text/displaytext.h"
#include "ui/shell/util/coalescedcall.h"

#include <QTimer>

namespace parcelo {

InboxRememberedSender::InboxRememberedSender(UiContext &ui)
    : QObject(&ui)
{
}

namespace {

// Lets a missing fingerprint serve as a hash key: names are stored and looked up through the same
// conversion, so entries without a fingerprint find their sender's name too.
QString senderKey(const std::optional<QString> &fingerprint)
{
    return fingerprint.value_or(QString());
}

} // namespace

InboxController::InboxController(UiContext &ui)
    : QObject(&ui)
    , m_ui(ui)
    , m_logger(QStringLiteral("Inbox"))
    , m_remembered(ui.facade<InboxRememberedSender>())
{
    const UiServices &services = ui.services();
    m_locale = QLocale(localeTag(ui.localeScope().locale()));
    // The lookups capture this and run when a view asks for data, not here. That is why the
    // selected lookup may name m_selection, which is created a few lines further down.
    m_rows = new InboxHistoryModel(
        InboxHistoryModel::Lookups {
            [this](const HistoryEntry &entry) {
                const ReceiveHistoryService *history = m_ui.services().receiveHistory;
                return (history ? history->historyEntryFilePath(entry) : std::nullopt)
                    .value_or(QString());
            },
            [this](const HistoryEntry &entry) { return subtitleOf(entry); },
            [this](const QString &id) { return m_selection->isSelected(id); },
        },
        this);
    m_selection = new InboxSelection(this);
    connect(m_selection, &InboxSelection::selectingChanged, this,
        [this](bool on) { m_ui.homeScreen().setInboxSelecting(on); });
    connect(m_selection, &InboxSelection::changed, this, &InboxController::selectionChangedFor);
    // The actions keep working on the same selection object, so m_selection has to exist before
    // this line dereferences it.
    m_actions = new InboxActions(ui, *m_selection, this);
    m_filter = new InboxSenderFilter(*m_rows, this);
    m_chips = new InboxChipsModel(this);
    connect(
        m_filter, &InboxSenderFilter::countChanged, this, &InboxController::visibleCountChanged);
    // Created ahead of the service connections, because their handlers call request() on it.
    m_update = new CoalescedCall([this] { update(); }, this, CoalescedCall::kBurst);

    const auto historyChanged = [this] {
        m_historyDirty = true;
        m_update->request();
    };
    const auto transferChanged = [this] {
        m_transferDirty = true;
        m_update->request();
    };
    if (services.receiveHistory) {
        m_historyChanged = new StateChangeSignal(*services.receiveHistory, this);
        connect(m_historyChanged, &StateChangeSignal::changed, this, historyChanged);
    }
    if (services.favorites) {
        m_favoritesChanged = new StateChangeSignal(*services.favorites, this);
        // Favorites feed both the sender list and the transfer card, so both flags are set. The
        // history itself may be the same list as before: setHistory() then returns early, but
        // update() still goes on to updateSenders(), which reads the favorites.
        connect(m_favoritesChanged, &StateChangeSignal::changed, this, [=] {
            historyChanged();
            transferChanged();
        });
    }
    if (services.settings) {
        m_settingsChanged = new StateChangeSignal(*services.settings, this);
        connect(m_settingsChanged, &StateChangeSignal::changed, this,
            &InboxController::settingsChanged);
    }
    if (services.server) {
        m_serverChanged = new StateChangeSignal(*services.server, this);
        connect(m_serverChanged, &StateChangeSignal::changed, this, transferChanged);
    }
    if (services.transferProgress) {
        m_progressChanged = new StateChangeSignal(*services.transferProgress, this);
        connect(m_progressChanged, &StateChangeSignal::changed, this, transferChanged);
    }
    m_tabChanged = new StateChangeSignal(ui.homeScreen().tab(), this);
    connect(m_tabChanged, &StateChangeSignal::changed, this, [this] {
        // Leaving the Inbox ends selection mode.
        if (m_ui.homeScreen().tab().state() != HomeTab::inbox)
            exitSelection();
    });
    connect(&ui.localeScope(), &LocaleScope::catalogChanged, this, [this] {
        // The new locale is stored first because subtitleOf() reads it when the views fetch the
        // refreshed role. The refresh below is unconditional: updateSenders() refreshes subtitles
        // just for changed names, not for a changed locale.
        m_locale = QLocale(localeTag(m_ui.localeScope().locale()));
        updateSenders();
        m_rows->refreshRole(InboxHistoryModel::SubtitleRole);
    });
    // Both dirty flags start as true, so this direct call fills rows, chips and transfer card
    // before the constructor returns instead of waiting for a signal.
    update();
}

InboxController::~InboxController() = default;

InboxController *InboxController::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<InboxController>(qml);
}

void InboxController::flushUpdates()
{
    m_update->flush();
}

bool InboxController::updatePending() const
{
    return m_update->pending();
}

// Gives no name while names are hidden, and also none for a fingerprint that is not among the
// current senders. It reads the state left by the last updateSenders().
std::optional<QString> InboxController::senderNameFor(const HistoryEntry &entry) const
{
    if (!m_namesShown)
        return std::nullopt;
    const auto name = m_senderNames.constFind(senderKey(entry.fingerprint));
    return name == m_senderNames.constEnd() ? std::nullopt : std::optional<QString>(*name);
}

QString InboxController::subtitleOf(const HistoryEntry &entry) const
{
    return inboxEntrySubtitle(entry, senderNameFor(entry), m_locale);
}

// Once a frame at most: the history's changes become row changes, then the chips and the
// filter follow; the incoming transfer's card likewise.
void InboxController::update()
{
    if (m_historyDirty) {
        // Cleared before the work, so that a change signalled while the rows are being replaced
        // sets the flag again and is not lost.
        m_historyDirty = false;
        const ReceiveHistoryService *history = m_ui.services().receiveHistory;
        m_rows->setHistory(history ? history->state() : HistoryList());
        updateSenders();
    }
    if (m_transferDirty) {
        m_transferDirty = false;
        updateTransfer();
    }
}

void InboxController::updateSenders()
{
    const UiServices &services = m_ui.services();
    QList<FavoriteDevice> paired;
    // A missing service, or one whose state is still empty, counts as no paired devices.
    if (services.favorites && services.favorites->state())
        paired = *services.favorites->state();
    const QStringList types = m_ui.localeScope().catalog()->deviceTypes();
    const DeviceType ownType
        = services.ownDevice ? services.ownDevice->state().deviceType : DeviceType::linux;
    // The tally belongs to the rows, so setHistory() must have run before. From here on, sender
    // indexes refer to this new list and no longer to the previous one.
    m_senders
        = inboxSenders(m_rows->tally(), paired, types.value(int(DeviceType::thisDevice)), ownType);
    // The remembered index and fingerprint are both passed, since an index alone may point at
    // another sender once the list has been rebuilt.
    const SenderChoice choice
        = resolveSender(m_senders, m_remembered.index, m_remembered.fingerprint);
    if (choice.forget)
        m_remembered.forget();
    const int oldSelected = m_selectedSender;
    const int oldUnread = m_totalUnread;
    const bool oldMarkRead = m_markReadEnabled;
    m_selectedSender = choice.selected;
    m_totalUnread = m_rows->tally().totalUnread();
    // Without a valid chosen sender the total decides. With 3 unread entries in total but none
    // from the chosen sender, the result is false, matching what markAllRead() would then cover.
    m_markReadEnabled = m_selectedSender < 0 || m_selectedSender >= m_senders.size()
        ? m_totalUnread > 0
        : m_senders.at(m_selectedSender).unreadCount > 0;

    // The filter: one sender's entries only when one of two or more is chosen.
    m_filter->setChoice(m_senders.size() >= 2 && m_selectedSender >= 0
            ? InboxSenderFilter::Choice(m_senders.at(m_selectedSender).fingerprint)
            : std::nullopt);

    // The rows name their sender only while every sender is shown.
    const bool namesShown = m_selectedSender == -1 && m_senders.size() >= 2;
    QHash<QString, QString> names;
    for (const InboxSender &sender : std::as_const(m_senders))
        names.insert(senderKey(sender.fingerprint), sender.alias);
    // Compared before the members are overwritten. A renamed sender matters just while names are
    // shown; with names hidden before and after, the rows need no refresh.
    const bool subtitlesChanged
        = namesShown != m_namesShown || (namesShown && names != m_senderNames);
    m_namesShown = namesShown;
    m_senderNames = std::move(names);
    if (subtitlesChanged)
        m_rows->refreshRole(InboxHistoryModel::SubtitleRole);

    const TextCatalogPtr catalog = m_ui.localeScope().catalog();
    const TextCatalog &texts = *catalog;
    QList<InboxChip> chips;
    // The chip with index -1 stands for the whole list. No senders give this one chip with the
    // empty title, one sender gives just its own chip, and three senders give four chips, so there
    // a sender's chip row is its index plus one.
    if (m_senders.isEmpty() || m_senders.size() >= 2) {
        const QString label = m_senders.isEmpty() ? texts.text(u"inbox.emptyTitle")
                                                  : texts.text(u"upload.filterAll");
        chips.append(
            InboxChip {-1, QString(), label, -1, m_selectedSender == -1, m_totalUnread, label});
    }
    const QStringList chipNames = inboxSenderNames(m_senders, paired, types);
    for (qsizetype i = 0; i < m_senders.size(); ++i) {
        const InboxSender &sender = m_senders.at(i);
        // The key "-" for a sender without a fingerprint keeps it apart from the empty key of the
        // chip for the whole list. InboxChipsModel::setChips() compares keys to tell new senders
        // from changed values.
        chips.append(
            InboxChip {int(i), sender.fingerprint ? *sender.fingerprint : QStringLiteral("-"),
                ellipsizeLabel(sender.alias), sender.deviceType ? int(*sender.deviceType) : -1,
                m_selectedSender == int(i), sender.unreadCount, chipNames.at(i)});
    }
    m_chips->setChips(chips);
    // Changed names or chip counts alone do not emit here, as they reach the views through the
    // chips model. The signal covers the three properties compared.
    if (oldSelected != m_selectedSender || oldUnread != m_totalUnread
        || oldMarkRead != m_markReadEnabled)
        Q_EMIT sendersChanged();
    // Comes last because it asks the filter what is shown, and the filter has its new choice by
    // now.
    checkSelectionVisible();
}

const QList<InboxChip> &InboxController::chips() const
{
    return m_chips->chips();
}

QList<HistoryEntry> InboxController::visibleEntries() const
{
    QList<HistoryEntry> out;
    const int count = m_filter->rowCount();
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(m_filter->entryAt(i));
    return out;
}

int InboxController::totalUnread() const
{
    return m_totalUnread;
}

bool InboxController::markReadEnabled() const
{
    return m_markReadEnabled;
}

bool InboxController::passwordSet() const
{
    const SettingsService *settings = m_ui.services().settings;
    return settings && settings->state().passwordHash.has_value();
}

// Without a settings service previews count as on, whereas passwordSet() answers false in that
// case.
bool InboxController::filePreviews() const
{
    const SettingsService *settings = m_ui.services().settings;
    return !settings || settings->state().filePreviews;
}

// ---- selection

void InboxController::selectionChangedFor(const QStringList &ids)
{
    // An empty list refreshes the role on the whole model, a non-empty one just on the rows of the
    // given ids.
    if (ids.isEmpty())
        m_rows->refreshRole(InboxHistoryModel::SelectedRole);
    else
        m_rows->refreshRole(InboxHistoryModel::SelectedRole, ids);
    Q_EMIT selectionChanged();
}

QStringList InboxController::visibleIds() const
{
    QStringList ids;
    const int count = m_filter->rowCount();
    ids.reserve(count);
    for (int i = 0; i < count; ++i)
        ids.append(m_filter->entryAt(i).id);
    return ids;
}

// Ends selection mode first, so that entries hidden by the new filter do not stay selected. With
// fewer than two senders there is nothing to choose and the memory is cleared.
void InboxController::selectSender(int index)
{
    if (isSelecting())
        exitSelection();
    if (m_senders.size() < 2) {
        m_remembered.forget();
    } else {
        m_remembered.index = index;
        // The fingerprint is read from the list the index was chosen from, before the flush below
        // can rebuild it. An index outside the list, such as -1, is remembered without a
        // fingerprint.
        m_remembered.fingerprint = index >= 0 && index < m_senders.size()
            ? m_senders.at(index).fingerprint
            : std::nullopt;
    }
    m_update->flush();
    // Called explicitly because update() reaches updateSenders() just when the history is dirty,
    // and a new choice alone does not make it so.
    updateSenders();
}

void InboxController::enterSelection(const QString &id)
{
    m_selection->enter(id);
    m_ui.navigator().snackBar()->dismiss();
}

void InboxController::exitSelection()
{
    m_selection->exit();
}

void InboxController::toggleEntry(int index)
{
    if (validIndex(index))
        m_selection->toggle(visibleEntry(index).id);
}

void InboxController::selectEntry(int index)
{
    if (validIndex(index))
        m_selection->add(visibleEntry(index).id);
}

// Adds and does not toggle, so a drag that crosses the same entry twice does not deselect it.
// Outside selection mode it does nothing.
void InboxController::selectForDrag(int index)
{
    if (isSelecting())
        selectEntry(index);
}

void InboxController::selectAllVisible()
{
    m_selection->selectAll(visibleIds());
}

void InboxController::invertSelection()
{
    m_selection->invert(visibleIds());
}

// Looks ids up in the full rows and not in the filter. An id whose entry has left the history is
// skipped, so the result can be shorter than the selection.
QList<HistoryEntry> InboxController::selectedEntries() const
{
    QList<HistoryEntry> out;
    for (const QString &id : m_selection->ids()) {
        const int row = m_rows->rowOf(id);
        if (row >= 0)
            out.append(m_rows->entryAt(row));
    }
    return out;
}

void InboxController::checkSelectionVisible()
{
    // An empty selection has nothing that could vanish, so the mode stays on. m_exitQueued keeps
    // repeated updates from queueing a second exit.
    if (!isSelecting() || m_selection->count() == 0 || m_exitQueued)
        return;
    for (const QString &id : m_selection->ids()) {
        const int row = m_rows->rowOf(id);
        if (row < 0 || !m_filter->shows(m_rows->entryAt(row))) {
            // A selected entry left the list: selection mode ends after this frame.
            m_exitQueued = true;
            // Deferred because this runs inside updateSenders(), and leaving selection mode sends
            // further signals. The exit is not reconsidered when the timer fires. With this as
            // context, the call is dropped if the controller is destroyed first.
            QTimer::singleShot(0, this, [this] {
                m_exitQueued = false;
                exitSelection();
            });
            return;
        }
    }
}

// ---- the incoming transfer

void InboxController::updateTransfer()
{
    std::optional<InboxIncoming> next = incomingTransfer(m_ui.services());
    // The signal goes out just when the card's content differs, so server or favorites changes
    // that leave it equal cost the views nothing.
    if (next != m_incoming) {
        m_incoming = std::move(next);
        Q_EMIT transferChanged();
    }
}

int InboxController::transferDeviceType() const
{
    return int(m_incoming ? m_incoming->deviceType : DeviceType::unknown);
}

QVariant InboxController::transferProgress() const
{
    return m_incoming ? QVariant::fromValue(m_incoming->progress) : QVariant();
}

// ---- actions: the entries the user pointed at, handed to the actions

void InboxController::onEntryTap(int index)
{
    if (!validIndex(index))
        return;
    if (isSelecting()) {
        toggleEntry(index);
        return;
    }
    runDetached(m_actions->openEntry(visibleEntry(index)), m_logger);
}

// In selection mode a long press adds the entry and, unlike a tap, does not deselect it. Otherwise
// it starts the mode with that entry.
void InboxController::onEntryLongPress(int index)
{
    if (!validIndex(index))
        return;
    if (isSelecting())
        selectEntry(index);
    else
        enterSelection(visibleEntry(index).id);
}

void InboxController::saveEntry(int index)
{
    if (validIndex(index))
        runDetached(m_actions->saveEntry(visibleEntry(index)), m_logger);
}

void InboxController::saveSelected()
{
    runDetached(m_actions->saveSelected(selectedEntries()), m_logger);
}

void InboxController::deleteEntry(int index)
{
    if (validIndex(index))
        runDetached(m_actions->deleteEntry(visibleEntry(index).id), m_logger);
}

void InboxController::deleteSelected()
{
    runDetached(m_actions->deleteSelected(), m_logger);
}

// The count and the test must describe the same entries: the chosen sender's unread ones, or the
// unread ones of the whole history when no valid sender is chosen.
void InboxController::markAllRead()
{
    int count = 0;
    HistoryEntryTest test;
    if (m_selectedSender < 0 || m_selectedSender >= m_senders.size()) {
        count = totalUnread();
        test = [](const HistoryEntry &e) { return e.unread; };
    } else {
        const InboxSender &sender = m_senders.at(m_selectedSender);
        count = sender.unreadCount;
        // Copied into the test because the action runs detached and m_senders may be replaced
        // meanwhile. Comparing optionals makes a missing fingerprint match just entries that have
        // none.
        const std::optional<QString> fp = sender.fingerprint;
        test = [fp](const HistoryEntry &e) { return e.unread && e.fingerprint == fp; };
    }
    runDetached(m_actions->markRead(std::move(test), count), m_logger);
}

void InboxController::cancelReceive()
{
    if (m_incoming)
        runDetached(m_actions->cancelReceive(m_incoming->name), m_logger);
}

// The dragged entry need not be selected itself. With B and D selected among A, B, C and D, a drag
// from C carries C, B, D. With one entry selected, the dragged one goes alone. Selected entries
// that the filter hides are left out.
QVariantMap InboxController::dragData(int index)
{
    if (!validIndex(index))
        return {};
    QList<HistoryEntry> entries {visibleEntry(index)};
    if (isSelecting() && m_selection->count() >= 2) {
        for (const HistoryEntry &entry : visibleEntries()) {
            if (entry.id != entries.first().id && m_selection->isSelected(entry.id))
                entries.append(entry);
        }
    }
    return m_actions->dragData(entries);
}

} // namespace parcelo
