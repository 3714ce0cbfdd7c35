import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The destinations of the side panel and the drawer: the five tabs in order, a divider
// before Settings, and with `showServerError` a divider and the server-error entry.
ColumnLayout {
    id: root

    property bool showServerError: false
    signal destinationSelected(int index)

    spacing: 0

    Repeater {
        model: 5

        ColumnLayout {
            id: slot

            required property int index

            spacing: 0
            Layout.fillWidth: true

            NavigationDivider {
                visible: slot.index === HomeTabs.settings
            }
            NavigationEntry {
                Layout.fillWidth: true
                text: HomeTabs.label(slot.index)
                glyph: HomeTabs.icons[slot.index]
                selected: Home.currentTab === slot.index
                badgeCount: slot.index === HomeTabs.inbox ? Home.totalUnread : 0
                onClicked: root.destinationSelected(slot.index)
            }
        }
    }

    NavigationDivider {
        visible: root.showServerError
        lineColor: Theme.error
    }
    NavigationEntry {
        visible: root.showServerError
        Layout.fillWidth: true
        text: Texts.tr.text("serverError.title")
        glyph: Icons.error
        error: true
        onClicked: root.destinationSelected(HomeTabs.serverError)
    }
}
