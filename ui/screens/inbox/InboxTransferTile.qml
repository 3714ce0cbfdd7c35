import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// Until the shared device transfer tile is merged: sender, file count and progress.
AbstractButton {
    id: root

    property var transfer: ({})
    readonly property real fraction: (transfer.totalBytes || 0) > 0
                                     ? (transfer.transferredBytes || 0) / transfer.totalBytes : 0

    implicitHeight: 72
    Accessible.role: Accessible.Button
    Accessible.name: (transfer.name || "") + ": " + Texts.tr.text("transferSheet.cancelUpload")
    Accessible.onPressAction: root.tapped()
    onClicked: root.tapped()
    signal tapped()

    background: Rectangle {
        radius: 16
        color: Theme.surfaceElevated
    }
    contentItem: RowLayout {
        spacing: 12
        anchors.margins: 12
        MaterialIcon {
            Layout.leftMargin: 12
            glyph: InboxIcons.deviceGlyph(root.transfer.deviceType || 5)
            size: 32
            color: Theme.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.rightMargin: 12
            Label {
                Layout.fillWidth: true
                text: root.transfer.name || ""
                textFormat: Text.PlainText
                font: Theme.titleMedium
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: (root.transfer.currentFileName || "") + "  " + (root.transfer.doneCount || 0)
                      + "/" + (root.transfer.fileCount || 0)
                textFormat: Text.PlainText
                font: Theme.bodySmall
                color: Theme.mutedText
                elide: Text.ElideMiddle
            }
            ProgressBar {
                Layout.fillWidth: true
                value: root.fraction
            }
        }
    }
}
