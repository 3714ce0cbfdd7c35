#pragma once

#include "core/log/logger.h"
#include "core/records/historyentry.h"
#include "ui/screens/inbox/inboxactions.h"
#include "ui/screens/inbox/inboxhistorymodel.h"
#include "ui/screens/inbox/inboxincoming.h"
#include "ui/screens/inbox/inboxrules.h"
#include "ui/screens/inbox/inboxselection.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace parcelo {

class StateChangeSignal;
class UiContext;

class CoalescedCall;

// The sender chosen in the Inbox, remembered for the life of the engine: every Inbox page
// of the engine (and a page made anew) finds it again.
class InboxRememberedSender : public QObject
{
    Q_OBJECT

public:
    explicit InboxRememberedSender(UiContext &ui);

    int index = -1;
    std::optional<QString> fingerprint;

    void forget()
    {
        index = -1;
        fingerprint.reset();
    }
};

// The Inbox page's state as QML sees it: the received files (all of them as rows, and the
// rows of the chosen sender that the views show), the sender chips, the selection (its own
// object), the incoming transfer's card, and the operations on entries, which pick the
// entries the user pointed at and hand them to the actions (their own class). It follows
// the history by its changes, at most once a frame, so a burst of received files costs the
// screen one row insertion per file and one update per frame. One instance per engine, so
// the page's state outlives a tab switch.
class InboxController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Inbox)
    QML_SINGLETON
    Q_PROPERTY(QAbstractItemModel *entries READ entries CONSTANT)
    Q_PROPERTY(QAbstractItemModel *chips READ chipModel CONSTANT)
    Q_PROPERTY(int selectedSender READ selectedSender NOTIFY sendersChanged)
    Q_PROPERTY(int totalUnread READ totalUnread NOTIFY sendersChanged)
    Q_PROPERTY(bool markReadEnabled READ markReadEnabled NOTIFY sendersChanged)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY visibleCountChanged)
    Q_PROPERTY(bool selecting READ isSelecting NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(bool passwordSet READ passwordSet NOTIFY settingsChanged)
    Q_PROPERTY(bool filePreviews READ filePreviews NOTIFY settingsChanged)
    // The incoming transfer's card: whether one comes in, its sender, and its progress (a
    // TransferProgressInfo, or null while none comes in).
    Q_PROPERTY(bool receiving READ isReceiving NOTIFY transferChanged)
    Q_PROPERTY(QString transferName READ transferName NOTIFY transferChanged)
    Q_PROPERTY(QString transferIp READ transferIp NOTIFY transferChanged)
    Q_PROPERTY(QString transferModel READ transferModel NOTIFY transferChanged)
    Q_PROPERTY(int transferDeviceType READ transferDeviceType NOTIFY transferChanged)
    Q_PROPERTY(QVariant transferProgress READ transferProgress NOTIFY transferChanged)

public:
    using Role = InboxHistoryModel::Role;

    explicit InboxController(UiContext &ui);
    ~InboxController() override;
    static InboxController *create(QQmlEngine *qml, QJSEngine *);

    // The rows the views show (the chosen sender's), and every entry's row.
    InboxSenderFilter *entries() { return m_filter; }
    InboxHistoryModel *historyRows() { return m_rows; }
    InboxChipsModel *chipModel() { return m_chips; }
    const QList<InboxChip> &chips() const;
    int selectedSender() const { return m_selectedSender; }
    int totalUnread() const;
    bool markReadEnabled() const;
    int visibleCount() const { return m_filter->rowCount(); }
    bool isSelecting() const { return m_selection->isSelecting(); }
    int selectedCount() const { return m_selection->count(); }
    bool passwordSet() const;
    bool filePreviews() const;
    const std::optional<InboxIncoming> &incoming() const { return m_incoming; }
    bool isReceiving() const { return m_incoming.has_value(); }
    QString transferName() const { return m_incoming ? m_incoming->name : QString(); }
    QString transferIp() const { return m_incoming ? m_incoming->ip : QString(); }
    QString transferModel() const { return m_incoming ? m_incoming->deviceModel : QString(); }
    int transferDeviceType() const;
    QVariant transferProgress() const;
    const QList<InboxSender> &senders() const { return m_senders; }
    // The shown entries, newest first (a copy: for actions and tests, not per frame).
    QList<HistoryEntry> visibleEntries() const;
    const HistoryEntry &visibleEntry(int index) const { return m_filter->entryAt(index); }
    QStringList selection() const { return m_selection->ids(); }
    InboxSelection &selectionState() { return *m_selection; }
    InboxActions &actions() { return *m_actions; }

    Q_INVOKABLE void selectSender(int index);
    Q_INVOKABLE void enterSelection(const QString &id = QString());
    Q_INVOKABLE void exitSelection();
    Q_INVOKABLE void toggleEntry(int index);
    void selectEntry(int index);
    Q_INVOKABLE void selectAllVisible();
    Q_INVOKABLE void invertSelection();
    Q_INVOKABLE void selectForDrag(int index);
    // The entries of the whole history whose ids are selected, in selection order.
    QList<HistoryEntry> selectedEntries() const;

    Q_INVOKABLE void onEntryTap(int index);
    Q_INVOKABLE void onEntryLongPress(int index);
    Q_INVOKABLE void saveEntry(int index);
    Q_INVOKABLE void deleteEntry(int index);
    Q_INVOKABLE void saveSelected();
    Q_INVOKABLE void deleteSelected();
    Q_INVOKABLE void markAllRead();
    Q_INVOKABLE void cancelReceive();
    // What a drag that starts on the entry carries (InboxActions::dragData): the dragged
    // entry first, then the other selected ones in visible order.
    Q_INVOKABLE QVariantMap dragData(int index);
    Q_INVOKABLE int gridColumns(qreal pageWidth) const { return inboxGridColumns(pageWidth); }

    // Applies the history and transfer changes that wait for the next frame now.
    void flushUpdates();
    bool updatePending() const;

Q_SIGNALS:
    void sendersChanged();
    void visibleCountChanged();
    void selectionChanged();
    void settingsChanged();
    void transferChanged();

private:
    void update();
    void updateSenders();
    void selectionChangedFor(const QStringList &ids);
    void checkSelectionVisible();
    QStringList visibleIds() const;
    void updateTransfer();
    bool validIndex(int index) const { return index >= 0 && index < visibleCount(); }
    std::optional<QString> senderNameFor(const HistoryEntry &entry) const;
    QString subtitleOf(const HistoryEntry &entry) const;

    UiContext &m_ui;
    Logger m_logger;
    InboxRememberedSender &m_remembered;
    InboxHistoryModel *m_rows = nullptr;
    InboxSenderFilter *m_filter = nullptr;
    InboxChipsModel *m_chips = nullptr;
    CoalescedCall *m_update = nullptr;
    bool m_historyDirty = true;
    bool m_transferDirty = true;
    QList<InboxSender> m_senders;
    int m_selectedSender = -1;
    int m_totalUnread = 0;
    bool m_markReadEnabled = false;
    // The sender names shown in the rows' subtitles (only while all senders are shown).
    bool m_namesShown = false;
    QHash<QString, QString> m_senderNames; // by fingerprint, "" for entries without one
    InboxSelection *m_selection = nullptr;
    InboxActions *m_actions = nullptr;
    std::optional<InboxIncoming> m_incoming;
    QLocale m_locale;
    bool m_exitQueued = false;
    StateChangeSignal *m_historyChanged = nullptr;
    StateChangeSignal *m_favoritesChanged = nullptr;
    StateChangeSignal *m_settingsChanged = nullptr;
    StateChangeSignal *m_serverChanged = nullptr;
    StateChangeSignal *m_progressChanged = nullptr;
    StateChangeSignal *m_tabChanged = nullptr;
};

} // namespace parcelo
