import QtQuick
import QtQuick.Controls
import Parcelo.Shell

// A text button: the label in the primary colour on no background, 16 px padding, a
// state layer while hovered, pressed or focused.
Button {
    id: root

    property color foregroundColor: Theme.primary

    font: Theme.labelLarge
    topInset: 0
    bottomInset: 0
    padding: Theme.spacingLarge
    implicitHeight: Math.max(Theme.controlHeight, implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.StrongFocus

    contentItem: Text {
        text: root.text
        font: root.font
        color: root.enabled ? root.foregroundColor : Theme.disabledContent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitHeight: Theme.controlHeight
        radius: height / 2
        color: root.foregroundColor
        opacity: root.down ? Theme.statePressed : root.hovered ? Theme.stateHover : root.visualFocus ? Theme.stateFocus : 0
    }
    Accessible.name: text
    Accessible.onPressAction: root.clicked()
}
