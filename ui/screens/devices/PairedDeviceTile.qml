import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// One paired device of the Devices page: its kind, its name, the delete button and the
// drag handle. A tap anywhere else edits it; so do Return and Space on the row, a Tab stop.
ItemDelegate {
    id: root

    required property int index
    required property string fingerprint
    required property string name
    required property int glyph
    required property ListView list
    property bool cardStyle: true
    readonly property bool lifted: list.draggedIndex === index
    // The list keeps the keyboard focus with the same device when its rows are made anew.
    readonly property string rowKey: fingerprint

    signal edit(int row)
    signal remove(int row)

    leftPadding: Theme.spacingLarge
    rightPadding: 0
    topPadding: Theme.spacingXSmall
    bottomPadding: Theme.spacingXSmall
    implicitHeight: 64
    focusPolicy: Qt.StrongFocus
    z: lifted ? 2 : 0

    background: Rectangle {
        radius: root.cardStyle ? 16 : 0
        color: root.lifted ? Theme.secondaryContainer
             : root.cardStyle ? Theme.surfaceContainerLow : "transparent"
        // The lifted row rises from elevation 0 to 6.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: parent.radius
            color: Theme.shadow
            opacity: root.lifted ? 0.22 : 0
            Behavior on opacity {
                NumberAnimation {
                    duration: 200
                    easing.type: Easing.Bezier
                    easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.onSurface
            opacity: root.down ? Theme.statePressed : root.hovered || root.visualFocus ? Theme.stateHoverSubtle : 0
        }
    }

    contentItem: RowLayout {
        spacing: Theme.spacingLarge
        MaterialIcon {
            glyph: root.glyph
            size: Theme.iconSizeLarge
            color: Theme.onSurfaceVariant
        }
        Label {
            Layout.fillWidth: true
            text: root.name
            textFormat: Text.PlainText
            clip: true // a peer text of stacked accents stays inside its own box
            font: Theme.bodyLarge
            color: Theme.onSurface
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
        }
        IconButton {
            glyph: DeviceIcons.delete_
            iconColor: Theme.error
            tooltip: Texts.tr.text("historyItem.delete")
            onClicked: root.remove(root.index)
        }
        Item {
            Layout.preferredWidth: Theme.touchTarget
            Layout.preferredHeight: Theme.touchTarget
            Layout.rightMargin: Theme.spacingSmall
            ReorderHandle {
                anchors.centerIn: parent
                width: Theme.touchTarget
                height: Theme.touchTarget
                size: 28
                list: root.list
                index: root.index
                accessibleName: root.name
            }
        }
    }

    onClicked: root.edit(root.index)
    Accessible.name: name
    Accessible.onPressAction: root.clicked()
}
