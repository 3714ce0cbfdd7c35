#pragma once

#include "core/log/logger.h"
#include "core/records/historyentry.h"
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

// The Inbox: the visible received files (newest first, narrowed to one sender by the
// chips) as a list model, and the page's state and operations: the sender filter, the
// selection, the incoming transfer, and the actions that open, save, delete and mark
// entries. It changes the receive history only through the history service's edits. One
// instance per engine, so the page's state outlives a tab switch.
class InboxModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList chips READ chips NOTIFY sendersChanged)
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
    enum Role {
        EntryIdRole = Qt::UserRole + 1,
        FileNameRole,
        FilePathRole, // the stored file, "" when the entry points outside the receive folder
        FileTypeRole,
        SizeTextRole,
        SubtitleRole,
        UnreadRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    explicit InboxModel(UiContext &ui);
    ~InboxModel() override;
    static InboxModel *create(QQmlEngine *qml, QJSEngine *);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantList chips() const;
    int selectedSender() const { return m_selectedSender; }
    int totalUnread() const;
    bool markReadEnabled() const;
    int visibleCount() const { return int(m_visible.size()); }
    bool isSelecting() const { return m_selecting; }
    int selectedCount() const { return int(m_selection.size()); }
    bool passwordSet() const;
    bool filePreviews() const;
    QVariantMap transfer() const;
    const QList<InboxSender> &senders() const { return m_senders; }
    const QList<HistoryEntry> &visibleEntries() const { return m_visible; }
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

    // Process-wide remembered filter (reset by tests).
    static void forgetRememberedSender();

Q_SIGNALS:
    void sendersChanged();
    void visibleCountChanged();
    void selectionChanged();
    void settingsChanged();
    void transferChanged();

private:
    void rebuild();
    void applyVisible(QList<HistoryEntry> next);
    void setSelectionMode(bool on);
    void selectionRolesChanged();
    void checkSelectionVisible();
    void updateTransfer();
    std::optional<QString> senderNameFor(const HistoryEntry &entry) const;
    QString subtitleOf(const HistoryEntry &entry) const;
    void showError(const QString &text);
    void showInfo(const QString &text);

    UiContext &m_ui;
    Logger m_logger;
    QList<HistoryEntry> m_visible;
    QList<InboxSender> m_senders;
    int m_selectedSender = -1;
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
