import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens

// The end of a row or card: the entry's menu outside selection mode, its selection mark
// inside it; the two cross-fade. The menu itself is made when it is opened, so a long list
// does not make one per row.
Item {
    id: root
    objectName: "entryEnd"

    property int entryIndex: -1
    property string fileName
    property bool selecting: false
    property bool selected: false
    property color markColor: Theme.primary
    // Whether Tab stops at the button (only at the entry that Tab stops at; the button that
    // has the focus keeps its stop until the focus goes, as Qt wants).
    property bool tabStop: true

    implicitWidth: Theme.touchTarget
    implicitHeight: Theme.touchTarget

    // The menu button. A long list shows one per row, and a button is the costliest part of
    // a row to make; until the pointer or the keyboard comes to it, its icon stands in for
    // it (drawn the same as the resting button), and it is made then.
    Item {
        id: menuPart
        anchors.fill: parent
        opacity: root.selecting ? 0 : 1
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: 350 }
        }
        readonly property string accessibleName: Texts.tr.text("common.menu") + ": "
                                                 + root.fileName

        // Made once, then kept (a row taken for another entry keeps it too). The stand-in
        // hides only once the focus has moved on to the button.
        property bool made: false

        Item {
            id: standIn
            anchors.fill: parent
            visible: !menuPart.made
            activeFocusOnTab: visible && (root.tabStop || activeFocus)
            onActiveFocusChanged: {
                if (activeFocus) {
                    menuButton.active = true
                    menuButton.item.forceActiveFocus(Qt.TabFocusReason)
                    menuPart.made = true
                }
            }
            Accessible.role: Accessible.Button
            Accessible.name: menuPart.accessibleName
            Accessible.ignored: !visible
            Accessible.onPressAction: root.openMenu()
            MaterialIcon {
                anchors.centerIn: parent
                glyph: InboxIcons.moreVert
                size: Theme.iconSize
                color: Theme.onSurfaceVariant
            }
            // Takes the press as the button does (no tap or drag of the entry under it); a
            // touch, which has no hover before it, opens the menu at once.
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                onEntered: {
                    menuButton.active = true
                    menuPart.made = true
                }
                onClicked: root.openMenu()
            }
        }

        Loader {
            id: menuButton
            anchors.fill: parent
            active: false
            sourceComponent: IconButton {
                glyph: InboxIcons.moreVert
                // No tooltip; the name tells a screen reader whose menu it opens.
                focusPolicy: root.tabStop || activeFocus ? Qt.StrongFocus : Qt.ClickFocus
                Accessible.name: menuPart.accessibleName
                onClicked: root.openMenu()
            }
        }
    }

    property Menu entryMenu: null
    function openMenu(): void {
        if (!entryMenu)
            entryMenu = menuComponent.createObject(root)
        entryMenu.open()
    }
    // The entry left the view: its menu must not act on the entry the row shows next.
    function closeMenu(): void {
        if (entryMenu)
            entryMenu.close()
    }

    Component {
        id: menuComponent
        Menu {
            id: menu
            // What a screen reader calls the menu: the file it acts on. (The menu's node on
            // the accessibility bus is the item that holds its content; Qt names it after a
            // dialog's title but never after a menu's.)
            title: root.fileName
            onAboutToShow: contentItem.parent.Accessible.name = title
            y: root.height
            // Below the button, its end edge on the button's end edge.
            x: Texts.rtl ? 0 : root.width - width
            MenuItem {
                height: Theme.touchTarget
                text: Texts.tr.text("common.save")
                onTriggered: Inbox.saveEntry(root.entryIndex)
                Accessible.onPressAction: {
                    menu.close()
                    Inbox.saveEntry(root.entryIndex)
                }
                contentItem: MenuRow { glyph: InboxIcons.save; label: parent.text }
            }
            MenuSeparator {}
            MenuItem {
                height: Theme.touchTarget
                text: Texts.tr.text("historyItem.delete")
                onTriggered: Inbox.deleteEntry(root.entryIndex)
                Accessible.onPressAction: {
                    menu.close()
                    Inbox.deleteEntry(root.entryIndex)
                }
                contentItem: MenuRow {
                    glyph: InboxIcons.delete_
                    label: parent.text
                    tint: Theme.error
                }
            }
        }
    }

    Loader {
        anchors.centerIn: parent
        active: opacity > 0
        opacity: root.selecting ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: 350 }
        }
        sourceComponent: IconButton {
            glyph: root.selected ? InboxIcons.checkCircle : InboxIcons.radioUnchecked
            iconColor: root.selected ? root.markColor : Theme.onSurfaceVariant
            tooltip: Texts.tr.text("historyItem.select")
            focusPolicy: root.tabStop || activeFocus ? Qt.StrongFocus : Qt.ClickFocus
            Accessible.name: Texts.tr.text("historyItem.select") + ": " + root.fileName
            Accessible.role: Accessible.CheckBox
            Accessible.checkable: true
            Accessible.checked: root.selected
            onClicked: Inbox.toggleEntry(root.entryIndex)
        }
    }

    component MenuRow: Row {
        property int glyph: 0
        property string label
        property color tint: Theme.onSurface
        spacing: Theme.spacingMedium
        leftPadding: Theme.spacingMedium
        rightPadding: Theme.spacingMedium
        MaterialIcon {
            glyph: parent.glyph
            size: Theme.iconSize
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
