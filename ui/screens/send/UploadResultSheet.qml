import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// After an upload: how many files arrived and failed, size, time and speed. "Clear
// Uploaded Files" answers true (the send service then clears the sent selection).
AppSheet {
    id: root

    property int finishedCount: 0
    property int failedCount: 0
    property real totalBytes: 0
    property real durationMs: 0

    maximumWidth: PageLayout.bottomSheetMaxWidth

    Label {
        objectName: "finished"
        visible: root.finishedCount > 0
        Layout.fillWidth: true
        Layout.topMargin: 20
        text: Texts.tr.plural("uploadSummary.uploadedCount", root.finishedCount)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font: Theme.bodyMedium
        color: root.textColor
    }
    Label {
        objectName: "failed"
        visible: root.failedCount > 0
        Layout.fillWidth: true
        Layout.topMargin: root.finishedCount > 0 ? 10 : 20
        text: Texts.tr.plural("uploadSummary.failedCount", root.failedCount)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font: Theme.bodyMedium
        color: Theme.error
    }
    Label {
        objectName: "stats"
        Layout.fillWidth: true
        Layout.topMargin: 20
        text: (Texts.tr, Send.uploadStatsText(root.totalBytes, root.durationMs))
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font: Theme.bodyMedium
        color: Theme.mutedText
    }
    FilledButton {
        Layout.fillWidth: true
        Layout.topMargin: 30
        text: Texts.tr.text("upload.clearUploadedFiles")
        padding: Theme.spacingLarge
        font.pixelSize: Theme.bodyLarge.pixelSize
        onClicked: root.answer(true)
    }
}
