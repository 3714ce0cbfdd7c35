import QtQuick
import Parcelo.Shell

// The About tab and page (its screen comes with the about issue; until then its title).
PlaceholderPage {
    title: Texts.tr.text("about.title")
}
