#pragma once

class QQuickItem;

namespace parcelo {

// Tells screen readers which controls are disabled. Qt Quick 6.4 reports every item as
// enabled and sensitive, even one whose `enabled` is false (a greyed OK, a field during a
// lookup). This wraps the accessible object Qt Quick makes for each item: the wrapper adds
// the disabled state (and drops focusable) while the item or an ancestor is disabled, tells
// readers when that changes, and hands everything else to Qt's own object. Installed once
// per process; harmless when no reader is active.
void installAccessibleStates();

// Marks a view that an open dialog, sheet or page covers. While it is covered, readers find
// it and everything in it neither showing nor focusable, as a sighted user finds it out of
// reach under the scrim; on screen nothing changes. Readers are told when it changes.
void setCoveredForReaders(QQuickItem *view, bool covered);
// Whether the item or one of its ancestors is covered.
bool isCoveredForReaders(const QQuickItem *item);

} // namespace parcelo
