import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens

// One component's licence text as the installed package gives it.
Item {
    id: root

    property int component: -1

    objectName: "licenceTextPage"

    ScrollView {
        anchors.fill: parent
        clip: true

        TextArea {
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: About.licenceText(root.component)
            font: Qt.font({ family: "monospace", pixelSize: 13 })
            color: Theme.onSurface
            leftPadding: Theme.spacingLarge
            rightPadding: Theme.spacingLarge
            topPadding: Theme.spacingSmall
            bottomPadding: Theme.spacingLarge
            background: null
            LayoutMirroring.enabled: false
            horizontalAlignment: TextEdit.AlignLeft
            Accessible.role: Accessible.EditableText
            Accessible.name: text.substring(0, 80)
        }
    }
}
