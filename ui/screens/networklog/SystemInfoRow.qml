import QtQuick
import QtQuick.Layouts
import Parcelo.Shell

// One fact of the information tab: a 20 px gap, the label in bold, then the value. The
// values are technical texts (addresses, paths, records), so the row stays left-aligned.
ColumnLayout {
    id: root

    property string label
    property string value

    spacing: 0
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    Accessible.role: Accessible.StaticText
    Accessible.name: label + "\n" + value

    Item {
        Layout.preferredHeight: 20
    }
    Text {
        Layout.fillWidth: true
        text: root.label
        textFormat: Text.PlainText
        font: Qt.font({ family: Theme.bodyMedium.family, pixelSize: Theme.bodyMedium.pixelSize, weight: Font.Bold })
        color: Theme.onSurface
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
    LogLineView {
        Layout.fillWidth: true
        text: root.value
        Accessible.ignored: true
    }
}
