import QtQuick
import QtQuick.Controls
import Parcelo.Shell

// A round icon button; its tooltip is also its accessible name.
ToolButton {
    id: root

    property int glyph: 0
    property string tooltip
    property color iconColor: Theme.onSurfaceVariant
    property bool mirroredInRtl: false
    property real iconSize: 24

    implicitWidth: 48
    implicitHeight: 48
    padding: 12
    focusPolicy: Qt.StrongFocus
    contentItem: MaterialIcon {
        glyph: root.glyph
        size: root.iconSize
        mirroredInRtl: root.mirroredInRtl
        color: root.enabled ? root.iconColor : Theme.disabledContent
    }
    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.text: tooltip
    ToolTip.delay: 600
    Accessible.name: tooltip
    Accessible.role: Accessible.Button
    Accessible.onPressAction: root.clicked()
}
