import QtQuick
import QtQuick.Layouts
import Parcelo.Shell

// One line of text: the prefix in bold, then the text; it sits at the start side of its
// space. The text is shown as it is (it may hold what a peer sent).
RowLayout {
    id: root

    property string prefix
    property string text

    spacing: 0
    Accessible.role: Accessible.StaticText
    Accessible.name: prefix + text

    Text {
        visible: root.prefix.length > 0
        Layout.alignment: Qt.AlignTop
        text: root.prefix
        textFormat: Text.PlainText
        font: Qt.font({ family: Theme.bodyMedium.family, pixelSize: Theme.bodyMedium.pixelSize, weight: Font.Bold })
        color: Theme.onSurface
        Accessible.ignored: true
    }
    Text {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        text: root.text
        textFormat: Text.PlainText
        font: Theme.bodyMedium
        color: Theme.onSurface
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        Accessible.ignored: true
    }
}
