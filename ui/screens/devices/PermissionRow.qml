import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// A dense check box row of the paired device dialog: an icon and the text at the start,
// the box at the end.
CheckBox {
    id: root

    property int glyph: 0

    font: Theme.bodyLarge
    leftPadding: Texts.rtl ? indicator.width + 8 : 0
    rightPadding: Texts.rtl ? 0 : indicator.width + 8
    topPadding: 6
    bottomPadding: 6

    contentItem: RowLayout {
        spacing: Theme.spacingMedium
        MaterialIcon {
            glyph: root.glyph
            size: 22
            color: Theme.onSurfaceVariant
        }
        Label {
            Layout.fillWidth: true
            text: root.text
            font: root.font
            color: Theme.onSurface
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
    }

    Component.onCompleted: indicator.x = Qt.binding(() => Texts.rtl ? 0 : root.width - root.indicator.width)

    Accessible.name: text
    Accessible.onPressAction: {
        toggle()
        toggled()
    }
}
