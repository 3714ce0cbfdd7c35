import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens

// The end of a row or card: the entry's menu outside selection mode, its selection mark
// inside it; the two cross-fade.
Item {
    id: root

    property int entryIndex: -1
    property string fileName
    property bool selecting: false
    property bool selected: false
    property color markColor: Theme.primary

    implicitWidth: 48
    implicitHeight: 48

    IconButton {
        id: menuButton
        anchors.centerIn: parent
        glyph: InboxIcons.moreVert
        tooltip: Texts.tr.text("common.menu")
        opacity: root.selecting ? 0 : 1
        visible: opacity > 0
        Accessible.name: Texts.tr.text("common.menu") + ": " + root.fileName
        Behavior on opacity {
            NumberAnimation { duration: 350 }
        }
        onClicked: menu.open()

        Menu {
            id: menu
            y: menuButton.height
            // Below the button, its end edge on the button's end edge.
            x: Texts.rtl ? 0 : menuButton.width - width
            MenuItem {
                height: 48
                text: Texts.tr.text("common.save")
                icon.width: 24
                onTriggered: InboxModel.saveEntry(root.entryIndex)
                Accessible.onPressAction: {
                    menu.close()
                    InboxModel.saveEntry(root.entryIndex)
                }
                contentItem: MenuRow { glyph: InboxIcons.save; label: parent.text }
            }
            MenuSeparator {}
            MenuItem {
                height: 48
                text: Texts.tr.text("historyItem.delete")
                onTriggered: InboxModel.deleteEntry(root.entryIndex)
                Accessible.onPressAction: {
                    menu.close()
                    InboxModel.deleteEntry(root.entryIndex)
                }
                contentItem: MenuRow {
                    glyph: InboxIcons.delete_
                    label: parent.text
                    tint: Theme.error
                }
            }
        }
    }

    IconButton {
        anchors.centerIn: parent
        glyph: root.selected ? InboxIcons.checkCircle : InboxIcons.radioUnchecked
        iconColor: root.selected ? root.markColor : Theme.onSurfaceVariant
        tooltip: Texts.tr.text("historyItem.select")
        Accessible.name: Texts.tr.text("historyItem.select") + ": " + root.fileName
        Accessible.role: Accessible.CheckBox
        Accessible.checkable: true
        Accessible.checked: root.selected
        opacity: root.selecting ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: 350 }
        }
        onClicked: InboxModel.toggleEntry(root.entryIndex)
    }

    component MenuRow: Row {
        property int glyph: 0
        property string label
        property color tint: Theme.onSurface
        spacing: 12
        leftPadding: 12
        rightPadding: 12
        MaterialIcon {
            glyph: parent.glyph
            size: 24
            color: parent.tint
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            text: parent.label
            color: parent.tint
            font: Theme.bodyLarge
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
