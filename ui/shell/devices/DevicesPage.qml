import QtQuick
import Parcelo.Shell

// The Devices tab (its screen comes with the devices issue; until then its title).
PlaceholderPage {
    title: Texts.tr.text("devices.title")
}
