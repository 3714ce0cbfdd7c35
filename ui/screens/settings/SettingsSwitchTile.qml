import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell

// A settings row with an icon, a label and a switch at its end. Moving the switch or
// tapping the row calls `changed` with the new value; the switch always shows `value`.
SwitchDelegate {
    id: root

    property int glyph
    property bool value
    signal changeRequested(bool newValue)

    Layout.fillWidth: true
    checked: value
    leftPadding: Theme.spacingLarge
    rightPadding: Theme.spacingLarge
    topPadding: Theme.spacingSmall
    bottomPadding: Theme.spacingSmall
    focusPolicy: Qt.StrongFocus
    font: Theme.bodyLarge
    Accessible.name: text
    Accessible.onPressAction: root.changeRequested(!root.value)
    Accessible.onToggleAction: root.changeRequested(!root.value)

    onToggled: {
        const wanted = checked
        // The switch shows what is stored, never only what was pressed.
        checked = Qt.binding(() => root.value)
        root.changeRequested(wanted)
    }

    indicator: SwitchIndicator {
        control: root
    }

    contentItem: RowLayout {
        spacing: Theme.spacingLarge
        MaterialIcon {
            glyph: root.glyph
            color: Theme.onSurfaceVariant
        }
        Label {
            Layout.fillWidth: true
            // Layout margins mirror by themselves in right-to-left text.
            Layout.rightMargin: root.indicator.width + 8
            text: root.text
            font: root.font
            color: root.enabled ? Theme.onSurface : Theme.disabledContent
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
    }
}
