import QtQuick
import QtQuick.Controls
import Parcelo.Shell

// A round icon button; its tooltip is also its accessible name.
ToolButton {
    id: root

    property int glyph: 0
    property string tooltip
    property color iconColor: Theme.onSurfaceVariant
    // The icon while the button is disabled: a bar or panel of its own colour passes its own.
    property color disabledIconColor: Theme.disabledContent
    property bool mirroredInRtl: false
    property real iconSize: Theme.iconSize

    implicitWidth: Theme.touchTarget
    implicitHeight: Theme.touchTarget
    padding: Theme.spacingMedium
    focusPolicy: Qt.StrongFocus
    contentItem: MaterialIcon {
        glyph: root.glyph
        size: root.iconSize
        mirroredInRtl: root.mirroredInRtl
        color: root.enabled ? root.iconColor : root.disabledIconColor
    }
    // After a click the tooltip stays away until the pointer leaves, so that it does not
    // cover the menu or dialog the click opened.
    property bool clickedWhileHovered: false
    onClicked: clickedWhileHovered = true
    onHoveredChanged: if (!hovered) clickedWhileHovered = false
    ToolTip.visible: hovered && !clickedWhileHovered && tooltip.length > 0
    ToolTip.text: tooltip
    ToolTip.delay: 600
    Accessible.name: tooltip
    Accessible.role: Accessible.Button
    Accessible.onPressAction: root.clicked()
}
