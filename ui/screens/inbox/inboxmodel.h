#pragma once

#include "core/log/logger.h"
#include "core/records/historyentry.h"
#include "ui/screens/inbox/inboxhistorymodel.h"
#include "ui/screens/inbox/inboxrules.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantList>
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

// The Inbox page's state and operations: the received files (all of them as rows, and the
// rows of the chosen sender that the views show), the sender chips, the selection, the
// incoming transfer, and the actions that open, save, delete and mark entries. It follows
// the history by its changes, at most once a frame, so a burst of received files costs the
// screen one row insertion per file and one update per frame. It changes the receive
// history only through the history service's edits. One instance per engine, so the
// page's state outlives a tab switch.
class InboxModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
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
    Q_PROPERTY(QVariantMap transfer READ transfer NOTIFY transferChanged)

public:
    using Role = InboxHistoryModel::Role;

    explicit InboxModel(UiContext &ui);
    ~InboxModel() override;
    static InboxModel *create(QQmlEngine *qml, QJSEngine *);

    // The rows the views show (the chosen sender's), and every entry's row.
    InboxSenderFilter *entries() { return m_filter; }
    InboxHistoryModel *historyRows() { return m_rows; }
    InboxChipsModel *chipModel() { return m_chips; }
    const QList<InboxChip> &chips() const;
    int selectedSender() const { return m_selectedSender; }
    int totalUnread() const;
    bool markReadEnabled() const;
    int visibleCount() const { return m_filter->rowCount(); }
    bool isSelecting() const { return m_selecting; }
    int selectedCount() const { return int(m_selection.size()); }
    bool passwordSet() const;
    bool filePreviews() const;
    QVariantMap transfer() const;
    const QList<InboxSender> &senders() const { return m_senders; }
    // The shown entries, newest first (a copy: for actions and tests, not per frame).
    QList<HistoryEntry> visibleEntries() const;
    const HistoryEntry &visibleEntry(int index) const { return m_filter->entryAt(index); }
    QStringList selection() const { return m_selection; }

    Q_INVOKABLE void selectSender(int index);
    Q_INVOKABLE void enterSelection(const QString &id = QString());
    Q_INVOKABLE void exitSelection();
    Q_INVOKABLE void toggleEntry(int index);
    Q_INVOKABLE void selectEntry(int index);
    Q_INVOKABLE void selectAllVisible();
    Q_INVOKABLE void invertSelection();
    Q_INVOKABLE void selectForDrag(int index);
    Q_INVOKABLE bool isSelected(const QString &id) const;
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
    // What a drag that starts on the entry carries: "text/uri-list" with the stored files
    // (the dragged entry first, then the other selected ones in visible order) and this
    // program's own format with their ids, which the window's drop target refuses.
    Q_INVOKABLE QVariantMap dragData(int index);
    Q_INVOKABLE int gridColumns(qreal pageWidth) const { return inboxGridColumns(pageWidth); }

    // The action bodies, awaitable for tests.
    QCoro::Task<> openEntry(HistoryEntry entry);
    QCoro::Task<> runSaveEntry(HistoryEntry entry);
    QCoro::Task<> runSaveSelected();
    QCoro::Task<> runDeleteSelected();
    QCoro::Task<> runCancelReceive();
    // Copies the entries into the folder (overwrite or numbered names); the ids saved.
    QCoro::Task<QStringList> saveInto(QList<HistoryEntry> entries, QString folder, bool overwrite);

    // Where an entry's stored file is, or nothing (an error notice was shown) when its
    // name leads outside the receive folder.
    std::optional<QString> storedFileOf(const HistoryEntry &entry);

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
    void setSelectionMode(bool on);
    void selectionRolesChanged();
    void checkSelectionVisible();
    void updateTransfer();
    bool validIndex(int index) const { return index >= 0 && index < visibleCount(); }
    std::optional<QString> senderNameFor(const HistoryEntry &entry) const;
    QString subtitleOf(const HistoryEntry &entry) const;
    void showError(const QString &text);
    void showInfo(const QString &text);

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
    bool m_selecting = false;
    QStringList m_selection;
    QSet<QString> m_selectionSet;
    QVariantMap m_transfer;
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
