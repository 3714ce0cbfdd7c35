import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Parcelo.Shell

// A busy indicator over the window that neither Escape nor a press outside can close; the
// caller closes it when the work is done.
Popup {
    id: root

    required property RouteHandle route
    readonly property bool dismissible: false

    function answer(value: var): void {
        route.answer(value)
        close()
    }

    anchors.centerIn: parent
    modal: true
    Overlay.modal: Rectangle {
        color: Qt.rgba(Theme.scrim.r, Theme.scrim.g, Theme.scrim.b, Theme.scrimOpacity)
    }
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: Theme.spacingXLarge
    background: Rectangle {
        color: Theme.dialogBackground
        radius: Theme.radiusDialog
    }
    contentItem: BusyIndicator {
        running: root.visible
        Material.accent: Theme.primary
    }

    onAboutToHide: route.leave()
    onClosed: route.closed()

    Connections {
        target: root.route
        function onCloseRequested(): void {
            root.close()
        }
    }

    Component.onCompleted: open()
}
