import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens

// The header row: the sender chips, a divider, mark all read, the receive password's lock
// and "Select". One horizontally scrolling row; a vertical wheel scrolls it sideways.
Flickable {
    id: root

    implicitHeight: 56
    contentWidth: row.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    // Right to left, the row starts at the right: show that end first.
    function showStart() {
        contentX = Texts.rtl ? Math.max(0, contentWidth - width) : 0
    }
    onContentWidthChanged: showStart()
    onWidthChanged: showStart()
    Connections {
        target: Texts
        function onChanged() { root.showStart() }
    }

    WheelHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        orientation: Qt.Vertical
        onWheel: event => {
            const max = Math.max(0, root.contentWidth - root.width)
            root.contentX = Math.max(0, Math.min(max, root.contentX - event.angleDelta.y / 2))
        }
    }

    Row {
        id: row
        height: parent.height
        spacing: 6
        leftPadding: 4
        rightPadding: 4

        Repeater {
            model: InboxModel.chips
            InboxFilterChip {
                required property var modelData
                anchors.verticalCenter: parent.verticalCenter
                label: modelData.label
                glyph: modelData.deviceType >= 0 ? InboxIcons.deviceGlyph(modelData.deviceType) : 0
                selected: modelData.selected
                count: modelData.unread
                onChosen: InboxModel.selectSender(modelData.index)
            }
        }

        Rectangle {
            width: 1
            height: 24
            color: Theme.divider
            anchors.verticalCenter: parent.verticalCenter
        }

        IconButton {
            anchors.verticalCenter: parent.verticalCenter
            glyph: InboxIcons.doneAll
            tooltip: Texts.tr.text("inbox.markAllRead")
            enabled: InboxModel.markReadEnabled
            onClicked: InboxModel.markAllRead()
        }
        IconButton {
            anchors.verticalCenter: parent.verticalCenter
            glyph: InboxModel.passwordSet ? InboxIcons.lock : InboxIcons.lockOpen
            tooltip: InboxModel.passwordSet ? Texts.tr.text("inbox.passwordLocked")
                                            : Texts.tr.text("inbox.passwordUnlocked")
            onClicked: Navigator.openRoute(root, "Parcelo.Screens", "PasswordDialog",
                                           { hasPassword: InboxModel.passwordSet }, null)
        }
        TextButton {
            id: selectButton
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool wanted: !InboxModel.selecting && InboxModel.visibleCount > 0
            text: Texts.tr.text("historyItem.select")
            opacity: wanted ? 1 : 0
            enabled: wanted
            visible: opacity > 0
            Behavior on opacity {
                NumberAnimation { duration: 350 }
            }
            onClicked: InboxModel.enterSelection("")
        }
    }
}
