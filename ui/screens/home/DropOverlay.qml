import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// Shown while files are dragged over the window.
Rectangle {
    color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.94)
    Accessible.ignored: true

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 30

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            glyph: Icons.uploadFile
            size: Theme.iconSizeHero
            color: Theme.primary
        }
        Label {
            Layout.fillWidth: true
            text: Texts.tr.text("addFiles.title")
            font: Theme.titleLarge
            color: Theme.onSurface
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
