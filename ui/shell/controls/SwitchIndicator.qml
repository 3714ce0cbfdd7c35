import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl as MaterialImpl
import Parcelo.Shell

// The track and handle of a switch, as the toolkit's Material style draws them, except the
// track of a switch that is off: in the outline colour, which keeps 3:1 on every surface of
// both themes (the style's own translucent grey fades into light and dark surfaces alike).
// Placed at the end of its row (the start in right-to-left text).
Item {
    id: indicator

    required property T.AbstractButton control

    x: control.text ? (control.mirrored ? control.leftPadding
                                        : control.width - width - control.rightPadding)
                    : control.leftPadding + (control.availableWidth - width) / 2
    y: control.topPadding + (control.availableHeight - height) / 2
    implicitWidth: 38
    implicitHeight: 32

    Material.elevation: 1

    Rectangle {
        width: parent.width
        height: 14
        radius: height / 2
        y: (parent.height - height) / 2
        color: !indicator.control.enabled ? indicator.control.Material.switchDisabledTrackColor
               : indicator.control.checked ? indicator.control.Material.switchCheckedTrackColor
               : Theme.outline
    }

    Rectangle {
        x: Math.max(0, Math.min(parent.width - width,
                                indicator.control.visualPosition * parent.width - width / 2))
        y: (parent.height - height) / 2
        width: 20
        height: 20
        radius: width / 2
        color: !indicator.control.enabled ? indicator.control.Material.switchDisabledHandleColor
               : indicator.control.checked ? indicator.control.Material.switchCheckedHandleColor
               : indicator.control.Material.switchUncheckedHandleColor

        Behavior on x {
            enabled: !indicator.control.pressed
            SmoothedAnimation {
                duration: 300
            }
        }
        layer.enabled: indicator.Material.elevation > 0
        layer.effect: MaterialImpl.ElevationEffect {
            elevation: indicator.Material.elevation
        }
    }
}
