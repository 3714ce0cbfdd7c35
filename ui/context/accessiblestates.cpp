#include "ui/context/accessiblestates.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>
#include <QQuickItem>

namespace parcelo {

namespace {

// Set while the factory asks Qt for its own object of an item, so that it does not answer
// itself.
bool g_askingQt = false;

// The mark of a covered view: a property of the item itself, so that it lives and dies with
// the item and belongs to the item's own engine.
constexpr char kCoveredForReaders[] = "parceloCoveredForReaders";

// Qt Quick's accessible object of one item, with the disabled state added. Everything but
// the state goes to Qt's object, which also serves the other interfaces (actions, text,
// value) through interface_cast. Qt keeps both in its cache; the wrapper, registered last,
// is the one found for the item, and it removes Qt's object when it goes.
class DisabledAwareItem : public QAccessibleInterface
{
public:
    DisabledAwareItem(QQuickItem *item, QAccessibleInterface *inner)
        : m_item(item)
        , m_inner(inner)
        , m_innerId(QAccessible::uniqueId(inner))
    {
    }

    ~DisabledAwareItem() override { QAccessible::deleteAccessibleInterface(m_innerId); }

    bool isValid() const override { return m_item && m_inner->isValid(); }
    QObject *object() const override { return m_item; }
    QWindow *window() const override { return m_inner->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override
    {
        return m_inner->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return m_inner->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_inner->childAt(x, y); }
    QAccessibleInterface *parent() const override { return m_inner->parent(); }
    QAccessibleInterface *child(int index) const override { return m_inner->child(index); }
    int childCount() const override { return m_inner->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return m_inner->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return m_inner->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { m_inner->setText(t, text); }
    QRect rect() const override { return m_inner->rect(); }
    QAccessible::Role role() const override { return m_inner->role(); }
    QColor foregroundColor() const override { return m_inner->foregroundColor(); }
    QColor backgroundColor() const override { return m_inner->backgroundColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return m_inner->interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = m_inner->state();
        if (m_item && !m_item->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        if (m_item && isCoveredForReaders(m_item)) {
            state.invisible = true;
            state.focusable = false;
            state.focused = false;
        }
        return state;
    }

private:
    QPointer<QQuickItem> m_item;
    QAccessibleInterface *m_inner;
    QAccessible::Id m_innerId;
};

QAccessibleInterface *disabledAwareFactory(const QString &className, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    // Asked once per class of the item's hierarchy: answer for its own class only.
    if (g_askingQt || !item || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    g_askingQt = true;
    QAccessibleInterface *inner = QAccessible::queryAccessibleInterface(object);
    g_askingQt = false;
    if (!inner)
        return nullptr;
    QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
        QAccessible::State changed;
        changed.disabled = true;
        changed.focusable = true;
        QAccessibleStateChangeEvent event(item, changed);
        QAccessible::updateAccessibility(&event);
    });
    return new DisabledAwareItem(item, inner);
}

} // namespace

void setCoveredForReaders(QQuickItem *view, bool covered)
{
    if (!view || view->property(kCoveredForReaders).toBool() == covered)
        return;
    view->setProperty(kCoveredForReaders, covered ? QVariant(true) : QVariant());
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.invisible = true;
    changed.focusable = true;
    QAccessibleStateChangeEvent event(view, changed);
    QAccessible::updateAccessibility(&event);
}

bool isCoveredForReaders(const QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (item->property(kCoveredForReaders).toBool())
            return true;
    }
    return false;
}

void installAccessibleStates()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(disabledAwareFactory);
}

} // namespace parcelo
