import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The accent colour: a palette with shades, a colour wheel and an editable hexadecimal
// code. Every pick is stored at once and restyles the whole program; "Cancel" stores the
// colour of the opening again, "OK" (or any other close) keeps the last one. "Dynamic color"
// removes the stored colour so the platform's accent (or the default) seeds the theme.
AppDialog {
    id: root
    // In the colour code field Return takes the typed code (the field's own action).
    defaultButton: hexField.activeFocus ? null : defaultAction

    // The colour stored when the dialog opened; none when hasInitialColor is false.
    property bool hasInitialColor: false
    property color initialColor: "transparent"

    readonly property color current: Settings.accentSwatch
    property int selectedSwatch: Settings.accentSwatchOf(current)

    function pick(color: color): void {
        Settings.setAccentColor(color)
    }

    function cancel(): void {
        const had = hasInitialColor
        const color = initialColor
        close()
        Settings.restoreAccentColor(had, color)
    }

    title: ""
    // It shows no title: a screen reader names it after the Settings row that opens it.
    Accessible.name: Texts.tr.text("settings.accentColorTitle")
    topPadding: Theme.spacingXLarge
    leftPadding: Theme.spacingXLarge
    rightPadding: Theme.spacingXLarge
    bottomPadding: Theme.spacingXSmall

    ColumnLayout {
        Layout.preferredWidth: 258
        Layout.maximumWidth: 258
        Layout.alignment: Qt.AlignHCenter
        spacing: Theme.spacingMedium

        TabBar {
            id: tabs
            Layout.fillWidth: true
            background: Item {}
            TabButton {
                text: Texts.tr.text("colorPicker.palette")
                font: Theme.labelLarge
                Accessible.name: text
                Accessible.onPressAction: tabs.currentIndex = 0
            }
            TabButton {
                text: Texts.tr.text("colorPicker.custom")
                font: Theme.labelLarge
                Accessible.name: text
                Accessible.onPressAction: tabs.currentIndex = 1
            }
        }

        StackLayout {
            Layout.fillWidth: true
            currentIndex: tabs.currentIndex

            // The palette: the swatches, then the shades of the selected one.
            ColumnLayout {
                spacing: Theme.spacingMedium
                Grid {
                    Layout.alignment: Qt.AlignHCenter
                    columns: 5
                    spacing: Theme.spacingXSmall
                    Repeater {
                        model: Settings.accentPalette
                        delegate: Swatch {
                            required property var modelData
                            required property int index
                            swatchColor: modelData.main
                            name: modelData.name
                            selected: index === root.selectedSwatch
                            onClicked: {
                                root.selectedSwatch = index
                                root.pick(modelData.main)
                            }
                        }
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Theme.divider
                    visible: root.selectedSwatch >= 0
                }
                Grid {
                    Layout.alignment: Qt.AlignHCenter
                    columns: 5
                    spacing: Theme.spacingXSmall
                    visible: root.selectedSwatch >= 0
                    Repeater {
                        model: root.selectedSwatch >= 0
                               ? Settings.accentPalette[root.selectedSwatch].shades : []
                        delegate: Swatch {
                            required property var modelData
                            required property int index
                            swatchColor: modelData
                            name: Settings.accentPalette[root.selectedSwatch].shadeNames[index]
                            selected: String(root.current).toUpperCase() === modelData
                            onClicked: root.pick(modelData)
                        }
                    }
                }
            }

            // A stack layout stretches its pages: the wheel keeps its 216 px in a page of its
            // own.
            Item {
                implicitWidth: wheel.width
                implicitHeight: wheel.height
                ColorWheel {
                    id: wheel
                    objectName: "colorWheel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 216
                    height: 216
                    color: root.current
                    onPicked: color => root.pick(color)
                }
            }
        }

        // The code on the colour itself: editable, copied and pasted in the six-digit form.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 48
            radius: 8
            color: root.current
            border.width: 1
            border.color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.2)
            readonly property color ink: (0.299 * color.r + 0.587 * color.g + 0.114 * color.b) > 0.6
                                         ? "#000000" : "#FFFFFF"

            RowLayout {
                // A hexadecimal code reads left to right in every language.
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                anchors.fill: parent
                anchors.leftMargin: Theme.spacingMedium
                anchors.rightMargin: Theme.spacingXSmall
                spacing: Theme.spacingXSmall
                Label {
                    text: "#"
                    font: Theme.bodyLarge
                    color: parent.parent.ink
                }
                TextField {
                    id: hexField
                    Layout.fillWidth: true
                    text: Settings.accentHex
                    font: Theme.bodyLarge
                    color: parent.parent.ink
                    selectByMouse: true
                    topPadding: 0
                    bottomPadding: 0
                    leftPadding: 0
                    verticalAlignment: TextInput.AlignVCenter
                    maximumLength: 7
                    background: Item {}
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhPreferUppercase
                    validator: RegularExpressionValidator {
                        regularExpression: /#?[0-9A-Fa-f]{0,6}/
                    }
                    Accessible.name: Texts.tr.text("colorDialog.custom")
                    onTextEdited: {
                        if (text.replace("#", "").length === 6)
                            Settings.setAccentHex(text)
                    }
                    onAccepted: Settings.setAccentHex(text)
                    onActiveFocusChanged: {
                        if (!activeFocus)
                            text = Qt.binding(() => Settings.accentHex)
                    }
                }
                IconButton {
                    glyph: SettingsIcons.contentCopy
                    tooltip: Texts.tr.text("networkLog.copyInfo")
                    iconColor: parent.parent.ink
                    onClicked: {
                        copyBuffer.text = Settings.accentHex
                        copyBuffer.selectAll()
                        copyBuffer.copy()
                    }
                }
                TextEdit {
                    id: copyBuffer
                    visible: false
                }
            }
        }

        AbstractButton {
            id: dynamicButton
            Layout.alignment: Qt.AlignLeft
            implicitHeight: 40
            implicitWidth: dynamicRow.implicitWidth + 24
            focusPolicy: Qt.StrongFocus
            // Checkable, so that screen readers meet a check box (an attached role does not
            // outweigh the button's own); ticked while no colour is stored.
            checkable: true
            checked: Settings.dynamicColor
            text: Texts.tr.text("colorDialog.dynamicColor")
            Accessible.name: text
            Accessible.onPressAction: Settings.toggleDynamicColor()
            Accessible.onToggleAction: Settings.toggleDynamicColor()
            onClicked: {
                checked = Qt.binding(() => Settings.dynamicColor)
                Settings.toggleDynamicColor()
            }
            background: Rectangle {
                radius: 20
                color: Theme.onSurfaceVariant
                opacity: dynamicButton.down ? 0.12 : dynamicButton.hovered || dynamicButton.visualFocus ? Theme.stateHover : 0
            }
            contentItem: Row {
                id: dynamicRow
                leftPadding: Theme.spacingMedium
                spacing: Theme.spacingSmall
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: Settings.dynamicColor ? SettingsIcons.checkBox : SettingsIcons.checkBoxBlank
                    color: Theme.onSurfaceVariant
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: dynamicButton.text
                    font: Theme.labelLarge
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }

    // One colour to pick. A screen reader hears its palette name ("Deep Purple 700"), its
    // code as the description, and whether it is the one marked as chosen: the swatches of
    // a row are a choice of one.
    component Swatch: RadioButton {
        id: swatch

        property color swatchColor
        property string name
        property bool selected: false

        implicitWidth: 40
        implicitHeight: 40
        padding: 0
        indicator: null
        autoExclusive: false
        focusPolicy: Qt.StrongFocus
        checked: selected
        // The press picks; whether it is checked stays with the choice.
        onToggled: checked = Qt.binding(() => swatch.selected)
        Accessible.name: name
        Accessible.description: String(swatchColor).toUpperCase()
        Accessible.onPressAction: swatch.clicked()
        Accessible.onToggleAction: swatch.clicked()
        background: Rectangle {
            radius: Theme.radiusSmall
            color: swatch.swatchColor
            border.width: swatch.visualFocus ? 2 : 1
            border.color: swatch.visualFocus ? Theme.primary
                        : Qt.rgba(Theme.outline.r, Theme.outline.g, Theme.outline.b, 0.5)
        }
        contentItem: MaterialIcon {
            visible: swatch.selected
            glyph: 0xe5ca // check
            size: 22
            color: (0.299 * swatch.swatchColor.r + 0.587 * swatch.swatchColor.g
                    + 0.114 * swatch.swatchColor.b) > 0.6 ? "#000000" : "#FFFFFF"
        }
    }

    actions: [
        TextButton {
            text: Texts.tr.text("common.cancel")
            onClicked: root.cancel()
        },
        TextButton {
            id: defaultAction
            text: Texts.tr.text("common.ok")
            onClicked: root.answer(true)
        }
    ]
}
