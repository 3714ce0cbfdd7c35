import QtQuick
import QtQuick.Layouts
import Parcelo.Shell

// A sheet with a title, a message and one full-width action that answers true.
AppSheet {
    id: root
    defaultButton: defaultAction

    property string actionLabel

    maximumWidth: PageLayout.bottomSheetMaxWidth
    contentPadding: ({ left: 16, top: 16, right: 16, bottom: 26 })

    FilledButton {
        id: defaultAction
        Layout.fillWidth: true
        text: root.actionLabel
        padding: Theme.spacingLarge
        font.pixelSize: Theme.bodyLarge.pixelSize
        backgroundColor: root.error ? Theme.error : Theme.primary
        foregroundColor: root.error ? Theme.onError : Theme.onPrimary
        onClicked: root.answer(true)
    }
}
