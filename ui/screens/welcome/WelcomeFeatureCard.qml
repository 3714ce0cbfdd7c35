import QtQuick
import QtQuick.Layouts
import Parcelo.Shell

// One feature of the welcome carousel: an icon on a tinted box, a flexible space, the
// title and the text, on a raised card with a soft shadow.
Item {
    id: root

    property int glyph
    property string title
    property string text

    Accessible.role: Accessible.Grouping
    Accessible.name: title

    // The shadow: rings of falling opacity approximate a 24 px blur, 12 px downwards.
    Repeater {
        model: 6
        Rectangle {
            required property int index
            readonly property real spread: (index + 1) * 4 - 12

            x: card.x - spread
            y: card.y + 12 - spread
            width: card.width + 2 * spread
            height: card.height + 2 * spread
            radius: card.radius + spread
            color: "transparent"
            border.width: 4
            border.color: Theme.shadow
            opacity: (Theme.dark ? 0.20 : 0.10) * (1 - index / 6) / 2
        }
    }

    Rectangle {
        id: card

        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        anchors.topMargin: Theme.spacingMedium
        anchors.bottomMargin: 36
        radius: 28
        color: Theme.surfaceRaised
        border.width: 1
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.25)

        ColumnLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacingXLarge
            anchors.rightMargin: Theme.spacingXLarge
            anchors.topMargin: Theme.spacingXLarge
            anchors.bottomMargin: 20
            spacing: 0

            Rectangle {
                Layout.preferredWidth: 28 + 28
                Layout.preferredHeight: 28 + 28
                radius: 20
                color: Theme.secondaryContainer
                MaterialIcon {
                    anchors.centerIn: parent
                    glyph: root.glyph
                    size: 28
                    color: Theme.onSecondaryContainer
                }
            }
            Item {
                Layout.fillHeight: true
            }
            Text {
                Layout.fillWidth: true
                text: root.title
                font: WelcomeFonts.cardTitle
                color: Theme.onSurface
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
            Item {
                Layout.preferredHeight: 12
            }
            Text {
                Layout.fillWidth: true
                text: root.text
                font: Theme.bodyLarge
                // Lines 1.45 times the font size apart.
                lineHeightMode: Text.FixedHeight
                lineHeight: Theme.bodyLarge.pixelSize * 1.45
                color: Theme.onSurfaceVariant
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
