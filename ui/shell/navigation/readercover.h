#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace parcelo {

// Covers a view for screen readers while something that is not a route lies over it (the
// drawer, the first-start onboarding): `ReaderCover { view: home; covered: drawer.opened }`.
// The navigator covers what its routes lie over by itself.
class ReaderCover : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(bool covered READ isCovered WRITE setCovered NOTIFY coveredChanged)

public:
    explicit ReaderCover(QObject *parent = nullptr);
    ~ReaderCover() override;

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    bool isCovered() const { return m_covered; }
    void setCovered(bool covered);

Q_SIGNALS:
    void viewChanged();
    void coveredChanged();

private:
    QPointer<QQuickItem> m_view;
    bool m_covered = false;
};

} // namespace parcelo
