import QtQuick
import Parcelo.Shell

// The Inbox tab (its screen comes with the Inbox issue; until then its title).
PlaceholderPage {
    title: Texts.tr.text("inbox.title")
}
