import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell

// Offers to cancel a running transfer: the send session `sessionId`, or with an empty id
// the incoming one. "Cancel Upload" answers true; the caller cancels. When the transfer
// ends while the sheet is open, the sheet closes by itself without an answer.
AppSheet {
    id: root

    property string peerName
    property string sessionId

    title: peerName
    maximumWidth: PageLayout.bottomSheetMaxWidth

    TransferWatch {
        id: watch
        sessionId: root.sessionId
        onEnded: Qt.callLater(root.close)
    }

    Label {
        Layout.fillWidth: true
        Layout.topMargin: 20
        text: Texts.tr.text("transferSheet.cancelUploadNote")
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font: Theme.bodyMedium
        color: root.textColor
    }
    FilledButton {
        Layout.fillWidth: true
        Layout.topMargin: 30
        text: Texts.tr.text("transferSheet.cancelUpload")
        padding: Theme.spacingLarge
        font.pixelSize: Theme.bodyLarge.pixelSize
        onClicked: root.answer(true)
    }

    Component.onCompleted: if (!watch.exists) Qt.callLater(root.close)
}
