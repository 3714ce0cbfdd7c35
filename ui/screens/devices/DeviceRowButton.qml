import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// One tappable row of the nearby devices dialog: an icon and a text; a Tab stop that
// Return and Space press. Up and Down move between the rows.
ItemDelegate {
    id: root

    property int iconGlyph: 0
    readonly property bool deviceRowButton: true

    function focusNeighbour(forward: bool): void {
        const next = nextItemInFocusChain(forward)
        if (next && next.deviceRowButton === true)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    focusPolicy: Qt.StrongFocus
    leftPadding: Theme.spacingSmall
    rightPadding: Theme.spacingSmall
    topPadding: 10
    bottomPadding: 10
    background: Rectangle {
        radius: 12
        color: root.down ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, Theme.statePressed)
             : root.hovered || root.visualFocus
               ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, Theme.stateHoverSubtle) : "transparent"
    }
    contentItem: RowLayout {
        spacing: Theme.spacingLarge
        MaterialIcon {
            glyph: root.iconGlyph
            color: Theme.onSurfaceVariant
        }
        Label {
            Layout.fillWidth: true
            text: root.text
            textFormat: Text.PlainText
            clip: true // a peer text of stacked accents stays inside its own box
            font: Theme.bodyLarge
            color: Theme.onSurface
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
    }
    Accessible.name: text
    Accessible.onPressAction: root.clicked()
    Keys.onUpPressed: focusNeighbour(false)
    Keys.onDownPressed: focusNeighbour(true)
}
