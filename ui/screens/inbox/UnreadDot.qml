import QtQuick
import Parcelo.Shell
import Parcelo.Screens

// The unread marker: fades in when the entry is unread and out when it was read. Never
// takes pointer input. On a card drawn in the primary colour (selected) it takes the colour
// drawn on primary, so it stays seen.
Rectangle {
    id: dot

    property bool unread: false
    property bool onPrimary: false

    width: 8
    height: 8
    radius: 4
    color: onPrimary ? Theme.onPrimary : Theme.primary
    opacity: unread ? 1 : 0
    enabled: false
    Accessible.ignored: true
    // A row kept for reuse is hidden while it takes another entry: that entry's dot is
    // shown as it is, not faded from the last one's.
    Behavior on opacity {
        enabled: dot.visible
        NumberAnimation { duration: 350 }
    }
}
