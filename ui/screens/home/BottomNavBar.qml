import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The compact layout's bottom bar: Inbox, Send and Devices. Settings and About are pages
// of their own there, so while either is the current tab the Inbox shows as selected.
Item {
    id: root

    implicitHeight: 80
    Accessible.role: Accessible.PageTabList
    Accessible.name: Texts.tr.text("common.navigationBar")

    readonly property int selectedIndex: Home.currentTab > HomeTabs.devices ? 0 : Home.currentTab

    RowLayout {
        anchors.fill: parent
        spacing: Theme.spacingSmall

        Repeater {
            model: 3

            TabButton {
                id: item

                required property int index
                readonly property bool selected: root.selectedIndex === index
                readonly property int badgeCount: index === HomeTabs.inbox ? Home.totalUnread : 0

                Layout.fillWidth: true
                Layout.fillHeight: true
                text: HomeTabs.label(index)
                focusPolicy: Qt.StrongFocus
                checkable: false
                checked: selected
                Accessible.name: text
                // The badge's count (the Inbox's unread files), as the badge shows it.
                Accessible.description: Formats.countBadgeText(badgeCount)
                Accessible.selected: selected
                Accessible.onPressAction: item.clicked()
                onClicked: Home.selectTab(index)

                background: null
                contentItem: Item {
                    Rectangle {
                        id: pill
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 12
                        width: 64
                        height: 32
                        radius: 16
                        color: item.selected ? Theme.secondaryContainer : "transparent"
                        Rectangle {
                            anchors.fill: parent
                            radius: parent.radius
                            color: Theme.onSurface
                            opacity: item.down ? Theme.statePressed : item.hovered ? Theme.stateHover : 0
                        }
                        CountBadge {
                            anchors.centerIn: parent
                            width: 24
                            height: 24
                            count: item.badgeCount
                            MaterialIcon {
                                glyph: HomeTabs.icons[item.index]
                                color: item.selected ? Theme.onSecondaryContainer
                                                     : Theme.onSurfaceVariant
                            }
                        }
                    }
                    Text {
                        anchors.top: pill.bottom
                        anchors.topMargin: Theme.spacingXSmall
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.width - 8
                        horizontalAlignment: Text.AlignHCenter
                        text: item.text
                        font: Theme.labelMedium
                        color: item.selected ? Theme.onSurface : Theme.onSurfaceVariant
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
