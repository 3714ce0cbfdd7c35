import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The compact layout's app bar: the drawer button, the current tab's title, and the
// settings button, which turns into the server-error button while the server is down.
Item {
    id: root

    signal menuRequested()

    implicitHeight: Theme.appBarHeight

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.spacingXSmall
        anchors.rightMargin: Theme.spacingXSmall
        spacing: Theme.spacingXSmall

        IconButton {
            glyph: Icons.menu
            tooltip: Texts.tr.text("common.navigationBar")
            onClicked: root.menuRequested()
        }
        Label {
            Layout.fillWidth: true
            text: HomeTabs.label(Home.currentTab)
            font: Theme.titleLarge
            color: Theme.onSurface
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
        }
        IconButton {
            visible: Home.serverError
            glyph: Icons.error
            iconColor: Theme.error
            tooltip: Texts.tr.text("serverError.title")
            onClicked: Home.showServerErrorSheet()
        }
        IconButton {
            visible: !Home.serverError
            glyph: Icons.settings
            tooltip: Texts.tr.text("settings.title")
            onClicked: Home.pushSettingsPage()
        }
    }
}
