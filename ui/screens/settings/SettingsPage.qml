import QtQuick
import Parcelo.Shell

// The Settings tab and page (its screen comes with the settings issue; until then its
// title). asTab: shown as a tab of the wide layout rather than as a page of its own.
PlaceholderPage {
    title: Texts.tr.text("settings.title")
}
