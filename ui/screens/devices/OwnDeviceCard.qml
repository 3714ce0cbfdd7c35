import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The card of this device: the name other devices see, with its edit button.
Item {
    id: root

    property string alias
    signal edit()

    implicitHeight: content.implicitHeight + 32

    // Elevation 4: a soft shadow under the card.
    Rectangle {
        anchors.fill: card
        anchors.topMargin: Theme.spacingXXSmall
        anchors.bottomMargin: -4
        anchors.leftMargin: 1
        anchors.rightMargin: -1
        radius: Theme.radiusCard
        color: Theme.shadow
        opacity: Theme.dark ? 0.35 : 0.14
    }
    Rectangle {
        id: card
        anchors.fill: parent
        radius: Theme.radiusCard
        color: Theme.surfaceContainerLow
        border.width: 2
        border.color: Qt.rgba(Theme.divider.r, Theme.divider.g, Theme.divider.b,
                              Theme.dark ? 0.45 : 0.55)
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: Theme.spacingLarge
        anchors.rightMargin: Theme.spacingSmall
        spacing: Theme.spacingXSmall

        Label {
            Layout.fillWidth: true
            text: Texts.tr.text("devices.ownDeviceHint")
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXSmall
            Label {
                objectName: "ownAlias"
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingMedium
                text: root.alias
                textFormat: Text.PlainText
                font: Theme.bodyLarge
                color: Theme.onSurface
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                Accessible.name: text
            }
            IconButton {
                glyph: DeviceIcons.edit
                iconSize: 18
                tooltip: Texts.tr.text("deviceMenu.editName")
                onClicked: root.edit()
            }
        }
    }
}
