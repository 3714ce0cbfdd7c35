import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The interface language: "System" or one of the 22 languages, each under its own name.
// A choice is stored and switches every screen and the tray menu at once, then the dialog
// closes. On desktop builds the title row exports the selected language's translation
// source to a file the user picks.
AppDialog {
    id: root

    readonly property string selectedTag: Language.storedTag

    function choose(tag: string): void {
        if (tag === selectedTag) {
            close()
            return
        }
        Language.selectLanguage(root, tag)
    }

    title: Texts.tr.text("settings.languageTitle")

    header: RowLayout {
        LayoutMirroring.enabled: Texts.rtl
        LayoutMirroring.childrenInherit: true
        spacing: Theme.spacingXSmall

        Label {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingXLarge
            Layout.topMargin: Theme.spacingXLarge
            Layout.rightMargin: Language.canExport ? 0 : 24
            text: root.title
            font: Theme.headlineSmall
            color: Theme.onSurface
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        IconButton {
            visible: Language.canExport
            Layout.topMargin: Theme.spacingLarge
            Layout.rightMargin: Theme.spacingLarge
            glyph: 0xe3c9 // edit
            tooltip: Texts.tr.text("languagePage.editTranslation")
            onClicked: Qt.callLater(Language.exportTranslation, root)
        }
    }

    ButtonGroup {
        id: choices
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0

        LanguageRow {
            tag: ""
            label: Texts.tr.text("settings.language.system")
        }
        Repeater {
            model: Language.entries
            delegate: LanguageRow {
                required property var modelData
                tag: modelData.tag
                // The own name; empty until that language's catalogue is built.
                label: modelData.name
            }
        }
    }

    component LanguageRow: RadioButton {
        id: row

        property string tag
        property string label

        Layout.fillWidth: true
        ButtonGroup.group: choices
        checked: root.selectedTag === tag
        text: label
        font: Theme.bodyLarge
        focusPolicy: Qt.StrongFocus
        Accessible.name: label
        Accessible.onPressAction: root.choose(tag)
        // The stored choice follows the settings, not the press.
        onClicked: {
            checked = Qt.binding(() => root.selectedTag === tag)
            root.choose(tag)
        }
        contentItem: Text {
            leftPadding: row.indicator && !row.mirrored ? row.indicator.width + row.spacing : 0
            rightPadding: row.indicator && row.mirrored ? row.indicator.width + row.spacing : 0
            horizontalAlignment: Text.AlignLeft
            text: row.text
            textFormat: Text.PlainText
            font: row.font
            color: Theme.onSurface
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    Component.onCompleted: Language.preloadAll()

    actions: [
        TextButton {
            text: Texts.tr.text("common.cancel")
            onClicked: root.close()
        }
    ]
}
