import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell

// A titled card of settings rows: 16 px corners, a raised surface with a soft shadow, a
// 1 px border in the accent colour (30 % on a dark theme, 40 % on a light one), 8 px of
// space below it.
Item {
    id: root

    property string title
    default property alias rows: column.data

    Layout.fillWidth: true
    Layout.bottomMargin: Theme.spacingSmall
    implicitHeight: card.implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    // Elevation 4: two soft layers under the card.
    Rectangle {
        anchors.fill: card
        anchors.topMargin: Theme.spacingXXSmall
        anchors.bottomMargin: -4
        anchors.leftMargin: -1
        anchors.rightMargin: -1
        radius: card.radius + 1
        color: Theme.shadow
        opacity: Theme.dark ? 0.28 : 0.08
    }
    Rectangle {
        anchors.fill: card
        anchors.topMargin: 1
        anchors.bottomMargin: -2
        radius: card.radius
        color: Theme.shadow
        opacity: Theme.dark ? 0.30 : 0.10
    }

    Rectangle {
        id: card

        width: parent.width
        implicitHeight: column.y + column.implicitHeight + 8
        radius: Theme.radiusCard
        color: Theme.surfaceContainerLow
        border.width: 1
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b,
                              Theme.dark ? 0.3 : 0.4)

        Label {
            id: heading
            x: 16
            y: 14
            width: parent.width - 32
            text: root.title
            font: Theme.titleMedium
            color: Theme.onSurface
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            Accessible.role: Accessible.Heading
        }

        ColumnLayout {
            id: column
            y: heading.y + heading.height + 10
            width: parent.width
            spacing: 0
        }
    }
}
