#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

namespace parcelo {

// The Inbox's selection mode and the ids selected in it, in the order they were added. It
// knows nothing of rows: callers hand it the ids they mean (the visible ones for "select
// all" and "invert"), and it reports which ids may look different now.
class InboxSelection : public QObject
{
    Q_OBJECT

public:
    explicit InboxSelection(QObject *parent = nullptr);

    bool isSelecting() const { return m_selecting; }
    int count() const { return int(m_ids.size()); }
    QStringList ids() const { return m_ids; }
    // Selection mode is on and the id is selected.
    bool isSelected(const QString &id) const { return m_selecting && m_set.contains(id); }

    // Selection mode on, with the id (or nothing) selected.
    void enter(const QString &id = QString());
    // Selection mode off and nothing selected (nothing happens when both already hold).
    void exit();
    // A selected id is removed (ending selection mode when it was the last); any other added.
    void toggle(const QString &id);
    void add(const QString &id);
    void selectAll(const QStringList &visibleIds);
    // The visible ids that are not selected, in visible order; none ends selection mode.
    void invert(const QStringList &visibleIds);

Q_SIGNALS:
    void selectingChanged(bool selecting);
    // The ids whose selected state may have changed; empty for any of them.
    void changed(const QStringList &ids);

private:
    void setSelecting(bool on);
    void replace(const QStringList &ids);

    bool m_selecting = false;
    QStringList m_ids;
    QSet<QString> m_set;
};

} // namespace parcelo
