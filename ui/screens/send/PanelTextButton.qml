import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens

// A text button of the selected-files panel: an icon and a label, 8 px at the start and
// 12 px elsewhere.
TextButton {
    id: root

    property int glyph: 0

    leftPadding: Texts.rtl ? 12 : 8
    rightPadding: Texts.rtl ? 8 : 12
    topPadding: Theme.spacingMedium
    bottomPadding: Theme.spacingMedium
    contentItem: Row {
        spacing: Theme.spacingSmall
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.glyph
            size: 18
            color: root.foregroundColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: root.font
            color: root.foregroundColor
        }
    }
}
