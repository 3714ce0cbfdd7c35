import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens

// A plain language drop-down that stands in for the shared LanguageSelector until that
// one is available: every language under its own name; choosing one calls `changed(tag)`.
ComboBox {
    id: root

    // The chosen language's tag, or empty (then the current language shows).
    property string selectedTag
    property string currentTag
    signal languageChosen(string tag)

    model: Welcome.languages
    textRole: "label"
    valueRole: "tag"
    currentIndex: {
        const tag = selectedTag.length > 0 ? selectedTag : currentTag
        const list = Welcome.languages
        for (let i = 0; i < list.length; ++i) {
            if (list[i].tag === tag)
                return i
        }
        return -1
    }
    font: Theme.titleLarge
    flat: true
    onActivated: index => root.languageChosen(Welcome.languages[index].tag)
    ToolTip.visible: hovered && !popup.visible
    ToolTip.delay: 600
    ToolTip.text: Texts.tr.text("settings.languageTitle")
    Accessible.name: Texts.tr.text("settings.languageTitle")
}
