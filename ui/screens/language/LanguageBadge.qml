import QtQuick
import Parcelo.Shell

// A language's short code ("DE", "ZH") on a rounded square in the accent colour.
Rectangle {
    id: root

    property string code

    implicitWidth: 32
    implicitHeight: 32
    radius: 10
    color: Theme.primary
    Accessible.ignored: true

    Text {
        anchors.centerIn: parent
        text: root.code
        textFormat: Text.PlainText
        color: Theme.onPrimary
        font.family: Theme.labelLarge.family
        font.weight: Font.Bold
        font.pixelSize: root.code.length < 4 ? 17.92 : 12.8
        lineHeight: 1
    }
}
