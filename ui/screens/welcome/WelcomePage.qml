import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell

// The onboarding laid over the home screen on the first start (the full welcome page comes
// with the welcome issue): the title, the subtitle and "Get started", which finishes it.
Rectangle {
    id: root

    objectName: "welcome"
    color: Theme.surface
    Accessible.role: Accessible.Pane
    Accessible.name: Texts.tr.text("welcome.title")

    PageBackground {
        anchors.fill: parent
    }

    // The home screen below takes no input while the onboarding covers it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 500)
        spacing: 16

        Label {
            Layout.fillWidth: true
            text: Texts.tr.text("welcome.title")
            font: Theme.headlineLarge
            color: Theme.onSurface
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }
        Label {
            Layout.fillWidth: true
            text: Texts.tr.text("welcome.subtitle")
            font: Theme.bodyLarge
            color: Theme.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        FilledButton {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            text: Texts.tr.text("welcome.getStarted")
            focus: true
            onClicked: Root.markWelcomeCompleted()
        }
    }
}
