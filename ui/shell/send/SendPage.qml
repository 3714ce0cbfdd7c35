import QtQuick
import Parcelo.Shell

// The Send tab (its screen comes with the send issue; until then its title).
PlaceholderPage {
    title: Texts.tr.text("upload.title")
}
