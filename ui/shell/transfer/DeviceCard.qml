import QtQuick
import Parcelo.Shell

// The card of one device: a 40 px leading icon, a title line (with an optional trailing
// icon) and content below it in a box at least 60 px high. With `tappable` it is raised
// (elevation 8, a faint primary outline) and emits tapped; without it is flat. An optional
// watermark icon sits large and faint in the top end corner.
Item {
    id: root

    property int glyph: 0
    property color iconColor: Theme.onSurface
    property color color: Theme.surfaceContainer
    property Component title
    property Component content
    property int trailingGlyph: 0 // 0: none
    property color trailingColor: Theme.mutedText
    property bool tappable: false
    property int watermarkGlyph: 0 // 0: none
    property string accessibleName

    signal tapped

    implicitWidth: 300
    implicitHeight: layout.implicitHeight + 10

    Accessible.role: tappable ? Accessible.Button : Accessible.Grouping
    Accessible.name: accessibleName
    Accessible.onPressAction: if (root.tappable) root.tapped()
    activeFocusOnTab: tappable
    // The window's focus ring follows the rounded card.
    readonly property Item focusFrame: card
    Keys.onReturnPressed: if (root.tappable) root.tapped()
    Keys.onSpacePressed: if (root.tappable) root.tapped()

    ElevationShadow {
        anchors.fill: parent
        elevation: root.tappable ? 8 : 0
        radius: Theme.radiusCard
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.87 : 0.26)
    }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: Theme.radiusCard
        color: root.color
        clip: true
        layer.enabled: root.watermarkGlyph !== 0 // rounded clip of the watermark
        layer.smooth: true

        MaterialIcon {
            visible: root.watermarkGlyph !== 0
            glyph: root.watermarkGlyph
            size: 200
            mirroredInRtl: true
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b,
                           Theme.dark ? 0.08 : 0.045)
            // Reaches 5 px beyond the top end corner.
            x: Texts.rtl ? -5 : card.width - width + 5
            y: -5
        }

        Rectangle {
            anchors.fill: parent
            radius: Theme.radiusCard
            color: Theme.onSurface
            opacity: !root.tappable ? 0 : area.pressed ? Theme.statePressed
                                                       : area.containsMouse || root.activeFocus ? 0.05 : 0
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: root.tappable
        radius: Theme.radiusCard
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b,
                              Theme.dark ? 0.22 : 0.14)
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: root.tappable
        hoverEnabled: root.tappable
        cursorShape: root.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.tapped()
    }

    Row {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Theme.spacingLarge
        anchors.rightMargin: 10
        anchors.top: parent.top
        anchors.topMargin: 10
        spacing: 10

        MaterialIcon {
            y: 10
            glyph: root.glyph
            size: 40
            color: root.iconColor
        }

        Column {
            width: layout.width - 50

            Item {
                width: parent.width
                height: 10
            }
            Item {
                width: parent.width
                height: Math.max(titleLoader.height, trailing.visible ? trailing.height : 0)

                Loader {
                    id: titleLoader
                    anchors.left: parent.left
                    anchors.right: trailing.visible ? trailing.left : parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: root.title
                }
                MaterialIcon {
                    id: trailing
                    visible: root.trailingGlyph !== 0
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: root.trailingGlyph
                    color: root.trailingColor
                }
            }
            Item {
                width: parent.width
                height: Math.max(60, contentLoader.height)

                Loader {
                    id: contentLoader
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: root.content
                }
            }
        }
    }
}
