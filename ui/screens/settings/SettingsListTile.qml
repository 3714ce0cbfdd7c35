import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell

// A settings row: an icon, a label, an optional value line (one line, cut with an
// ellipsis) and an optional item at its end; the whole row is the tap target.
ItemDelegate {
    id: root

    property int glyph
    property string value
    // Peer-visible values (the device name) are plain text.
    property alias trailing: trailingHolder.data

    Layout.fillWidth: true
    leftPadding: Theme.spacingLarge
    rightPadding: Theme.spacingLarge
    topPadding: Theme.spacingSmall
    bottomPadding: Theme.spacingSmall
    focusPolicy: Qt.StrongFocus
    font: Theme.bodyLarge
    Accessible.name: text
    Accessible.description: value
    Accessible.onPressAction: root.clicked()

    contentItem: RowLayout {
        spacing: Theme.spacingLarge
        MaterialIcon {
            glyph: root.glyph
            color: Theme.onSurfaceVariant
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXXSmall
            Label {
                Layout.fillWidth: true
                text: root.text
                font: root.font
                color: Theme.onSurface
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                Layout.fillWidth: true
                visible: root.value.length > 0
                text: root.value
                textFormat: Text.PlainText
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
        }
        Item {
            id: trailingHolder
            visible: children.length > 0
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
