import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens

// "Approve" or "Decline" of the pairing request page: a large filled button with its icon
// and text in the colour its page gives for the button's colour.
FilledButton {
    id: root

    property bool compact: false
    property int glyph: 0

    implicitWidth: Math.max(compact ? 200 : 280, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(compact ? 70 : 100, implicitContentHeight + topPadding + bottomPadding)
    // Reached by Tab only: a key press meant for another window must not answer.
    focusPolicy: Qt.TabFocus

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: Theme.spacingSmall
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: root.glyph
                size: root.compact ? 28 : 40
                color: root.enabled ? root.foregroundColor : Theme.disabledContent
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                font: root.font
                color: root.enabled ? root.foregroundColor : Theme.disabledContent
            }
        }
    }
}
