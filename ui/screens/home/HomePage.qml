import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The home screen: five tabs in two layouts. Wide (700 px and more): a side panel with all
// five destinations. Compact: an app bar, a drawer and a bottom bar with the first three;
// Settings and About open as pages of their own. The whole window takes dropped files.
Item {
    id: root

    readonly property bool compact: PageLayout.isCompact(width)
    property bool dragging: false
    // The part of the bottom edge that a snackbar covers.
    property real snackBarHeight: 0

    onCompactChanged: {
        Home.setCompactLayout(compact)
        if (!compact)
            drawer.close()
    }
    Component.onCompleted: {
        Home.setCompactLayout(compact)
        Home.attach(root)
    }

    // Behind everything: the page colour and the page gradient over the whole window.
    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }
    PageBackground {
        id: pageBackground
        anchors.fill: parent
    }

    // Files from other programs; the pages' own drop targets above it come first.
    DropArea {
        anchors.fill: parent
        keys: ["text/uri-list"]
        onEntered: drag => {
            // Items dragged out of this program (the Inbox) carry its own format.
            if (drag.source !== null || drag.formats.indexOf(Home.ownDragFormat) >= 0) {
                drag.accepted = false
                return
            }
            drag.accept(Qt.CopyAction)
            root.dragging = true
        }
        onExited: root.dragging = false
        onDropped: drop => {
            root.dragging = false
            if (drop.source !== null || drop.formats.indexOf(Home.ownDragFormat) >= 0)
                return
            drop.accept(Qt.CopyAction)
            Send.handleDrop(drop.urls)
        }
    }

    SidePanel {
        id: sidePanel
        visible: !root.compact
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 220
        windowWidth: root.width
        windowHeight: root.height
    }

    CompactAppBar {
        id: appBar
        visible: root.compact
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        z: 2
        onMenuRequested: drawer.open()
    }

    Item {
        id: pageArea

        anchors.left: root.compact ? parent.left : sidePanel.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: root.compact ? appBar.height : 0
        anchors.bottomMargin: root.compact ? bottomBar.height : 0

        StackLayout {
            id: pages
            anchors.fill: parent
            currentIndex: Home.currentTab

            Repeater {
                id: pageLoaders
                model: [
                    { module: "Parcelo.Screens", type: "InboxPage" },
                    { module: "Parcelo.Screens", type: "SendPage" },
                    { module: "Parcelo.Screens", type: "DevicesPage" },
                    { module: "Parcelo.Screens", type: "SettingsPage" },
                    { module: "Parcelo.Screens", type: "AboutPage" }
                ]

                Loader {
                    required property int index
                    required property var modelData

                    // A tab's page is made when it is first shown and kept afterwards.
                    active: visible || status === Loader.Ready
                    sourceComponent: Navigator.component(modelData.module, modelData.type)
                }
            }
        }

        // A focus that falls on nothing (at start, after the onboarding, when the control
        // that held it went away) goes to the first control of the page shown.
        Binding {
            target: FocusKeeper
            property: "page"
            value: pageLoaders.count > Home.currentTab ? pageLoaders.itemAt(Home.currentTab) : null
        }

        DropOverlay {
            anchors.fill: parent
            visible: root.dragging
            z: 3
        }
    }

    BottomNavBar {
        id: bottomBar
        visible: root.compact
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        z: 2
    }

    HomeFloatingButton {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: Theme.spacingLarge
        anchors.bottomMargin: 16 + (root.compact ? bottomBar.height : 0) + root.snackBarHeight
        z: 2
        Behavior on anchors.bottomMargin {
            NumberAnimation {
                duration: 250
                easing.type: Easing.OutCubic
            }
        }
    }

    // Under the open drawer the page is out of reach, for screen readers too.
    ReaderCover {
        view: root
        covered: drawer.opened
    }

    Drawer {
        id: drawer

        edge: Texts.rtl ? Qt.RightEdge : Qt.LeftEdge
        width: Math.min(304, root.width - 56)
        height: root.height
        interactive: root.compact
        padding: 0
        // Named as the button that opens it.
        Accessible.name: Texts.tr.text("common.navigationBar")
        Overlay.modal: Rectangle {
            color: Qt.rgba(Theme.scrim.r, Theme.scrim.g, Theme.scrim.b, Theme.scrimOpacity)
        }
        // Rounded on the side that faces the page.
        background: Item {
            clip: true
            Rectangle {
                anchors.fill: parent
                anchors.leftMargin: drawer.edge === Qt.RightEdge ? 0 : -radius
                anchors.rightMargin: drawer.edge === Qt.RightEdge ? -radius : 0
                radius: 16
                color: Theme.surfaceContainerLow
            }
        }

        contentItem: Flickable {
            LayoutMirroring.enabled: Texts.rtl
            LayoutMirroring.childrenInherit: true
            contentHeight: drawerColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ColumnLayout {
                id: drawerColumn
                width: parent.width
                spacing: 0

                Label {
                    Layout.leftMargin: 28
                    Layout.topMargin: Theme.spacingXXLarge
                    Layout.bottomMargin: Theme.spacingLarge
                    text: Texts.productName
                    font: Theme.headlineSmall
                    color: Theme.onSurface
                    Accessible.role: Accessible.Heading
                }
                NavigationList {
                    Layout.fillWidth: true
                    onDestinationSelected: index => {
                        drawer.close()
                        Home.selectDestination(index, true)
                    }
                }
            }
        }
    }
}
