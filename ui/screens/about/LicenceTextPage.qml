import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens

// One component's licence text as the installed package gives it. The text takes the focus
// when the page opens and scrolls by keys: the arrows a few lines, Page Up and Page Down a
// screenful, Home and End to the ends.
Item {
    id: root

    property int component: -1

    objectName: "licenceTextPage"

    ScrollView {
        id: scroll

        anchors.fill: parent
        clip: true
        focus: true

        TextArea {
            id: licence

            // Scrolls the text by dy pixels, within its ends.
            function scrollBy(dy: real): void {
                const flick = scroll.contentItem
                const bottom = Math.max(0, flick.contentHeight - flick.height)
                flick.contentY = Math.max(0, Math.min(bottom, flick.contentY + dy))
            }

            focus: true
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
            Keys.onPressed: event => {
                const line = 3 * licence.font.pixelSize * 1.3
                const page = Math.max(line, scroll.height - line)
                const flick = scroll.contentItem
                switch (event.key) {
                case Qt.Key_Down:
                    scrollBy(line)
                    break
                case Qt.Key_Up:
                    scrollBy(-line)
                    break
                case Qt.Key_PageDown:
                case Qt.Key_Space:
                    scrollBy(page)
                    break
                case Qt.Key_PageUp:
                    scrollBy(-page)
                    break
                case Qt.Key_Home:
                    scrollBy(-flick.contentHeight)
                    break
                case Qt.Key_End:
                    scrollBy(flick.contentHeight)
                    break
                default:
                    return
                }
                event.accepted = true
            }
        }
    }
}
