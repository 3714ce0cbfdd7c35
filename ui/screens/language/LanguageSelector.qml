import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// A drop-down of the 22 interface languages, each as its badge and its own name. With no
// language selected it shows the current language as its hint. Choosing an entry calls
// changeAction with the entry's tag ("de", "zh-Hans"); by default that stores the language,
// switches every screen and makes the tray menu anew in it (the welcome page's top bar).
ComboBox {
    id: root

    // The selected language's tag; empty: none (the device's language is followed).
    property string selectedTag: Language.storedTag
    property var changeAction: function (tag) {
        Language.changeLanguageAndTray(tag)
    }

    readonly property string shownTag: selectedTag.length > 0 ? selectedTag : Texts.languageTag

    function indexOfTag(tag: string): int {
        for (let i = 0; i < model.length; ++i) {
            if (model[i].tag === tag)
                return i
        }
        return -1
    }

    model: Language.entries
    textRole: "label"
    valueRole: "tag"
    currentIndex: indexOfTag(shownTag)
    font: Theme.titleLarge
    flat: true
    implicitHeight: 48
    focusPolicy: Qt.StrongFocus

    onActivated: index => {
        const tag = model[index].tag
        if (tag !== selectedTag && changeAction)
            changeAction(tag)
        // Keep following the selection, not the user's last press.
        currentIndex = Qt.binding(() => indexOfTag(shownTag))
    }

    Component.onCompleted: Language.preloadAll()

    ToolTip.visible: hovered && !popup.visible
    ToolTip.text: Texts.tr.text("settings.languageTitle")
    ToolTip.delay: 600
    Accessible.name: Texts.tr.text("settings.languageTitle")
    Accessible.description: currentIndex >= 0 ? model[currentIndex].label : ""
    Accessible.onPressAction: popup.open()

    contentItem: RowLayout {
        spacing: Theme.spacingSmall
        LanguageBadge {
            code: root.currentIndex >= 0 ? root.model[root.currentIndex].code : ""
            Layout.leftMargin: Theme.spacingXSmall
        }
        Label {
            Layout.fillWidth: true
            text: root.currentIndex >= 0 ? root.model[root.currentIndex].label : ""
            textFormat: Text.PlainText
            font: root.font
            color: Theme.onSurface
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    delegate: ItemDelegate {
        id: entry

        required property int index
        required property var modelData

        width: ListView.view ? ListView.view.width : implicitWidth
        highlighted: root.highlightedIndex === index
        Accessible.name: modelData.label
        // The keys move this highlight while the drop-down itself keeps the focus: the
        // highlighted entry tells a screen reader it is the one the keys are on.
        Accessible.focused: highlighted && root.popup.visible
        Accessible.selected: highlighted
        Accessible.onPressAction: {
            root.currentIndex = index
            root.activated(index)
            root.popup.close()
        }

        // The highlight as Material's focus indicator (a ring in the secondary colour, at
        // least 3:1 against the list) over the pressed or hovered state layer.
        background: Rectangle {
            color: entry.down || entry.highlighted
                   ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b,
                             entry.down ? 0.12 : 0.08)
                   : "transparent"
            Rectangle {
                objectName: "highlightRing"
                anchors.fill: parent
                anchors.margins: Theme.spacingXXSmall
                visible: entry.highlighted
                radius: Theme.radiusSmall
                color: "transparent"
                border.width: 3
                border.color: Theme.secondary
            }
        }

        contentItem: RowLayout {
            spacing: Theme.spacingSmall
            LanguageBadge {
                code: entry.modelData.code
            }
            Label {
                Layout.fillWidth: true
                // The free width of the list, not of the closed drop-down's button.
                Layout.maximumWidth: Math.max(0, entry.availableWidth - 40)
                text: entry.modelData.label
                textFormat: Text.PlainText
                font: Theme.bodyLarge
                color: entry.modelData.tag === root.shownTag ? Theme.primary : Theme.onSurface
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    popup: Popup {
        y: root.height
        // Under the drop-down, from its end edge in right-to-left layouts (a popup is not
        // mirrored with its parent), so that it stays in the window.
        x: Texts.rtl ? root.width - width : 0
        // Wide enough for every language's name on one line ("Bahasa Indonesia"), within
        // the window.
        width: Math.min(Math.max(root.width, 280),
                        root.Window.width > 0 ? root.Window.width - 16 : 280)
        implicitHeight: Math.min(contentItem.implicitHeight + 16,
                                 root.Window.height > 0 ? root.Window.height * 0.7 : 480)
        padding: 0
        topPadding: Theme.spacingSmall
        bottomPadding: Theme.spacingSmall
        LayoutMirroring.enabled: Texts.rtl
        LayoutMirroring.childrenInherit: true

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: root.delegateModel
            currentIndex: root.highlightedIndex
            ScrollBar.vertical: ScrollBar {}
            Accessible.role: Accessible.List
            Accessible.name: root.Accessible.name
        }
        background: Rectangle {
            color: Theme.surfaceContainer
            radius: Theme.radiusSmall
            border.width: 0
        }
    }
}
