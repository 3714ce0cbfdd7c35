import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// Port and discovery: the server's TCP port, multicast discovery with its group (and an
// optional port after a colon), mDNS discovery and the network scan with an optional
// range. Nothing is stored before OK; OK stores every value and answers the port, so that
// the Settings page restarts the server and discovery with it.
AppDialog {
    id: root
    defaultButton: defaultAction

    property int port: 41284
    property string multicastGroupText
    property string scanIpRange
    property bool multicastScan: true
    property bool mdnsScan: true
    property bool fullNetScan: true

    property string groupError
    property bool saving: false

    function save(): void {
        if (saving)
            return
        groupError = Settings.saveNetwork(root, portField.text, groupField.text,
                                               rangeField.text, multicastSwitch.checked,
                                               mdnsSwitch.checked, scanSwitch.checked)
        if (groupError.length > 0) {
            groupField.forceActiveFocus()
            return
        }
        saving = true
    }

    title: Texts.tr.text("settings.portAndDiscovery")
    padding: Theme.spacingLarge
    topPadding: Theme.spacingLarge
    bottomPadding: Theme.spacingSmall

    NetworkField {
        id: portField
        text: String(root.port)
        label: Texts.tr.text("network.port")
        placeholderText: Texts.tr.text("network.portHint")
        help: Texts.tr.text("network.portHelp")
        validator: RegularExpressionValidator {
            regularExpression: /[0-9]*/
        }
        inputMethodHints: Qt.ImhDigitsOnly
        focus: true
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: 0
        spacing: 0

        TitleSwitch {
            id: multicastSwitch
            text: Texts.tr.text("network.multicast")
            checked: root.multicastScan
        }
        NetworkField {
            id: groupField
            text: root.multicastGroupText
            label: multicastSwitch.text
            placeholderText: Texts.tr.text("network.multicastHint")
            help: Texts.tr.text("network.multicastHelp")
            enabled: multicastSwitch.checked
            error: root.groupError.length > 0
            onTextChanged: root.groupError = ""
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingXSmall
            Layout.leftMargin: Theme.spacingLarge
            visible: root.groupError.length > 0
            text: root.groupError
            font: Theme.bodySmall
            color: Theme.error
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingXSmall

        TitleSwitch {
            id: mdnsSwitch
            text: Texts.tr.text("network.mdns")
            subtitle: Texts.tr.text("network.networkScanHelp")
            checked: root.mdnsScan
        }
        TitleSwitch {
            id: scanSwitch
            text: Texts.tr.text("network.networkScan")
            checked: root.fullNetScan
        }
        NetworkField {
            id: rangeField
            text: root.scanIpRange
            label: scanSwitch.text
            placeholderText: Texts.tr.text("network.ipRangeHint")
            help: Texts.tr.text("network.ipRangeHelp")
            enabled: scanSwitch.checked
        }
        Item {
            implicitHeight: 4
        }
    }

    // A text field with an information icon at its end; Enter saves. A screen reader names
    // it by its label (the switch above it, or "Port"), not by the example it shows while
    // empty.
    component NetworkField: TextField {
        id: field

        property string label
        property string help
        property bool error: false

        Layout.fillWidth: true
        selectByMouse: true
        font: Theme.bodyLarge
        placeholderTextColor: enabled ? Theme.onSurfaceVariant : Theme.disabledContent
        rightPadding: Texts.rtl ? 12 : helpButton.width + 4
        leftPadding: Texts.rtl ? helpButton.width + 4 : 12
        Accessible.name: label
        Accessible.description: help
        Material.accent: error ? Theme.error : Theme.primary
        Material.foreground: Theme.onSurface
        onAccepted: root.save()

        HelpTooltip {
            id: helpButton
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            glyph: SettingsIcons.infoOutline
            text: field.help
        }
        Rectangle {
            // The error state: the field's outline turns to the error colour.
            anchors.fill: parent
            visible: field.error
            color: "transparent"
            radius: Theme.radiusSmall
            border.width: 2
            border.color: Theme.error
        }
    }

    // A switch row whose title is in the large title style; the row has no inner margin.
    component TitleSwitch: SwitchDelegate {
        id: row

        property string subtitle

        Layout.fillWidth: true
        padding: 0
        leftPadding: 0
        rightPadding: 0
        font: Theme.titleLarge
        focusPolicy: Qt.StrongFocus
        Accessible.name: text
        Accessible.onPressAction: row.toggle()
        Accessible.onToggleAction: row.toggle()

        indicator: SwitchIndicator {
            control: row
        }

        contentItem: ColumnLayout {
            spacing: Theme.spacingXXSmall
            Label {
                Layout.fillWidth: true
                // Layout margins mirror by themselves in right-to-left text.
                Layout.rightMargin: row.indicator.width + 8
                text: row.text
                font: row.font
                color: Theme.onSurface
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                Layout.fillWidth: true
                // Layout margins mirror by themselves in right-to-left text.
                Layout.rightMargin: row.indicator.width + 8
                visible: row.subtitle.length > 0
                text: row.subtitle
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    actions: [
        TextButton {
            text: Texts.tr.text("common.cancel")
            onClicked: root.close()
        },
        FilledButton {
            id: defaultAction
            text: Texts.tr.text("common.ok")
            enabled: !root.saving
            onClicked: root.save()
        }
    ]
}
