import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The floating bar of selection mode: close, the count, save, delete and a menu with
// "Select all" and "Invert selection". It slides down and fades while it hides and keeps
// the last counts meanwhile.
Rectangle {
    id: root

    property bool shown: false
    property int count: 0
    property int visibleCount: 0

    readonly property color foreground: Qt.alpha(Theme.dark ? Theme.onPrimaryContainer
                                                           : Theme.onPrimary, 205 / 255)
    readonly property color fullForeground: Theme.dark ? Theme.onPrimaryContainer : Theme.onPrimary
    readonly property color disabledForeground: Qt.alpha(fullForeground, 80 / 255)

    height: 56
    radius: Theme.radiusCard
    color: Theme.dark ? Theme.primaryContainer : Theme.primary
    opacity: shown ? 1 : 0
    enabled: shown
    visible: opacity > 0
    transform: Translate {
        y: root.shown ? 0 : root.height * 2 / 7
        Behavior on y {
            NumberAnimation { duration: 350; easing.type: Easing.Bezier; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1, 1] }
        }
    }
    Behavior on opacity {
        NumberAnimation { duration: 350; easing.type: Easing.Bezier; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1, 1] }
    }

    Accessible.role: Accessible.ToolBar

    // Elevation 6: a soft shadow under the bar.
    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        radius: parent.radius
        color: Qt.alpha(Theme.shadow, 0.25)
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.spacingXSmall
        anchors.rightMargin: Theme.spacingXSmall
        spacing: 0

        IconButton {
            glyph: Icons.close
            tooltip: Texts.tr.text("common.cancel")
            iconColor: root.foreground
            onClicked: Inbox.exitSelection()
        }
        Label {
            Layout.fillWidth: true
            text: root.count
            font: Theme.titleLarge
            color: root.fullForeground
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.name: text
        }
        IconButton {
            glyph: InboxIcons.save
            tooltip: Texts.tr.text("common.save")
            enabled: root.count > 0
            iconColor: root.foreground
            disabledIconColor: root.disabledForeground
            onClicked: Inbox.saveSelected()
        }
        IconButton {
            glyph: InboxIcons.delete_
            tooltip: Texts.tr.text("common.delete")
            enabled: root.count > 0
            iconColor: root.foreground
            disabledIconColor: root.disabledForeground
            onClicked: Inbox.deleteSelected()
        }
        IconButton {
            id: menuButton
            glyph: InboxIcons.moreVert
            tooltip: Texts.tr.text("common.menu")
            iconColor: root.foreground
            onClicked: selMenu.open()

            Menu {
                id: selMenu
                y: -108
                MenuItem {
                    height: Theme.touchTarget
                    text: Texts.tr.text("historyItem.selectAll")
                    enabled: root.count < root.visibleCount
                    onTriggered: Inbox.selectAllVisible()
                    Accessible.onPressAction: {
                        selMenu.close()
                        Inbox.selectAllVisible()
                    }
                }
                MenuItem {
                    height: Theme.touchTarget
                    text: Texts.tr.text("historyItem.invertSelection")
                    onTriggered: Inbox.invertSelection()
                    Accessible.onPressAction: {
                        selMenu.close()
                        Inbox.invertSelection()
                    }
                }
            }
        }
    }
}
