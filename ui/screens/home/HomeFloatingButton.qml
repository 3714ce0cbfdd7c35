import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens

// The current tab's round floating button (none on Settings and About, and none on the
// Inbox while it selects entries).
AbstractButton {
    id: root

    readonly property int kind: Home.floatingButton
    readonly property string tooltip: {
        switch (kind) {
        case Home.QuickOptions:
            return Texts.tr.text("deviceMenu.quickOptions")
        case Home.ShowList:
            return Texts.tr.text("inbox.viewMode.list")
        case Home.ShowGrid:
            return Texts.tr.text("inbox.viewMode.grid")
        case Home.AddDevice:
            return Texts.tr.text("devices.addDevice")
        }
        return ""
    }

    visible: kind !== Home.None
    implicitWidth: 56
    implicitHeight: 56
    focusPolicy: Qt.StrongFocus
    onClicked: Home.pressFloatingButton()
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Accessible.onPressAction: root.clicked()
    ToolTip.visible: hovered
    ToolTip.text: tooltip
    ToolTip.delay: 600

    background: Item {
        // A soft shadow below the button.
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: width / 2
            color: Theme.shadow
            opacity: 0.18
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.fabBackground
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: Theme.fabForeground
                opacity: root.down ? Theme.statePressed : root.hovered ? Theme.stateHover : root.visualFocus ? Theme.stateFocus : 0
            }
        }
    }
    contentItem: MaterialIcon {
        glyph: {
            switch (root.kind) {
            case Home.QuickOptions:
                return Icons.tune
            case Home.ShowList:
                return Icons.list
            case Home.ShowGrid:
                return Icons.gridView
            case Home.AddDevice:
                return Icons.add
            }
            return 0
        }
        mirroredInRtl: root.kind === Home.ShowList
        color: Theme.fabForeground
    }
}
