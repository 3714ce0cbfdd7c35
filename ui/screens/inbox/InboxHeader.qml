import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens

// The header row: the sender chips, a divider, mark all read, the receive password's lock
// and "Select". The chips scroll sideways (a vertical wheel scrolls them too, and a fade at
// the edge shows that more follow); the buttons after them stay in view at every width.
Item {
    id: root

    implicitHeight: Math.max(56, chipRow.height + 16)

    // The keyboard to the header's first control, the first chip.
    function focusFirst(): void {
        const chip = chipRepeater.itemAt(0)
        if (chip)
            chip.takeFocus()
    }

    Flickable {
        id: chipsView
        objectName: "inboxChips"
        anchors.left: parent.left
        anchors.right: actions.left
        height: parent.height
        // Never narrower than the view, so that a short row can sit at the start edge.
        contentWidth: Math.max(chipRow.width, width)
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // Right to left, the row starts at the right: show that end first.
        function showStart(): void {
            contentX = Texts.rtl ? Math.max(0, contentWidth - width) : 0
        }
        onContentWidthChanged: showStart()
        onWidthChanged: showStart()
        Connections {
            target: Texts
            function onChanged(): void { chipsView.showStart() }
        }

        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            orientation: Qt.Vertical
            onWheel: event => {
                const max = Math.max(0, chipsView.contentWidth - chipsView.width)
                chipsView.contentX = Math.max(0, Math.min(max, chipsView.contentX - event.angleDelta.y / 2))
            }
        }

        Row {
            id: chipRow
            // At the start edge of the view: the right one when the language reads right to left.
            x: Texts.rtl ? chipsView.contentWidth - width : 0
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            leftPadding: Theme.spacingXSmall
            rightPadding: Theme.spacingXSmall

            // A model: a count that changes updates its chip, nothing is made anew.
            Repeater {
                id: chipRepeater
                model: Inbox.chips
                InboxFilterChip {
                    required property int senderIndex
                    required label
                    required property int deviceType
                    required selected
                    required property int unread
                    required accessibleName
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: deviceType >= 0 ? InboxIcons.deviceGlyph(deviceType) : 0
                    count: unread
                    onChosen: Inbox.selectSender(senderIndex)
                }
            }
        }
    }

    // More chips behind the end edge: the row fades out there.
    Rectangle {
        readonly property bool more: chipsView.contentWidth > chipsView.width + 1
                                     && (Texts.rtl ? chipsView.contentX > 1
                                                   : chipsView.contentX < chipsView.contentWidth - chipsView.width - 1)
        visible: more
        width: 24
        height: chipsView.height
        anchors.right: chipsView.right
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Texts.rtl ? Theme.surface : Qt.alpha(Theme.surface, 0) }
            GradientStop { position: 1; color: Texts.rtl ? Qt.alpha(Theme.surface, 0) : Theme.surface }
        }
    }

    Row {
        id: actions
        objectName: "inboxActions"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacingXXSmall
        rightPadding: Theme.spacingXSmall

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
            enabled: Inbox.markReadEnabled
            onClicked: Inbox.markAllRead()
        }
        IconButton {
            anchors.verticalCenter: parent.verticalCenter
            glyph: Inbox.passwordSet ? InboxIcons.lock : InboxIcons.lockOpen
            tooltip: Inbox.passwordSet ? Texts.tr.text("inbox.passwordLocked")
                                            : Texts.tr.text("inbox.passwordUnlocked")
            onClicked: Navigator.openRoute(root, "Parcelo.Screens", "PasswordDialog",
                                           { hasPassword: Inbox.passwordSet }, null)
        }
        TextButton {
            id: selectButton
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool wanted: !Inbox.selecting && Inbox.visibleCount > 0
            text: Texts.tr.text("historyItem.select")
            opacity: wanted ? 1 : 0
            enabled: wanted
            visible: opacity > 0
            Behavior on opacity {
                NumberAnimation { duration: 350 }
            }
            onClicked: Inbox.enterSelection("")
        }
    }
}
