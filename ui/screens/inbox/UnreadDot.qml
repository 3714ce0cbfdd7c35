import QtQuick
import Parcelo.Shell
import Parcelo.Screens

// The unread marker: fades in when the entry is unread and out when it was read. Never
// takes pointer input. On a card drawn in the primary colour (selected) it takes the colour
// drawn on primary, so it stays seen.
Rectangle {
    property bool unread: false
    property bool onPrimary: false

    width: 8
    height: 8
    radius: 4
    color: onPrimary ? Theme.onPrimary : Theme.primary
    opacity: unread ? 1 : 0
    enabled: false
    Accessible.ignored: true
    Behavior on opacity {
        NumberAnimation { duration: 350 }
    }
}
