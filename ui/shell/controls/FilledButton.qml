import QtQuick
import QtQuick.Controls
import Parcelo.Shell

// A filled button: its own background and foreground, a state layer in the foreground
// colour (10 % pressed, 8 % hovered, 10 % focused), fully rounded ends. The window's focus
// ring (FocusRing) shows the keyboard focus around it.
Button {
    id: root

    property color backgroundColor: Theme.primary
    property color foregroundColor: Theme.onPrimary
    property color disabledBackgroundColor: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g,
                                                    Theme.onSurface.b, Theme.disabledContainerOpacity)

    font: Theme.labelLarge
    topInset: 0
    bottomInset: 0
    leftPadding: Theme.spacingXLarge
    rightPadding: Theme.spacingXLarge
    topPadding: 10
    bottomPadding: 10
    implicitHeight: Math.max(Theme.controlHeight, implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.StrongFocus

    contentItem: Text {
        text: root.text
        font: root.font
        color: root.enabled ? root.foregroundColor : Theme.disabledContent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        wrapMode: Text.Wrap
        maximumLineCount: 3
    }
    background: Rectangle {
        implicitHeight: Theme.controlHeight
        radius: height / 2
        color: root.enabled ? root.backgroundColor : root.disabledBackgroundColor
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: root.foregroundColor
            opacity: root.down ? Theme.statePressed : root.hovered ? Theme.stateHover : root.visualFocus ? Theme.stateFocusFilled : 0
        }
    }
    Accessible.name: text
    Accessible.onPressAction: root.clicked()
}
