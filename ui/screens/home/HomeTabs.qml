pragma Singleton
import QtQml
import Parcelo.Shell
import Parcelo.Screens

// The home tabs in order (inbox, send, devices, settings, about): label keys and icons.
QtObject {
    readonly property int inbox: 0
    readonly property int send: 1
    readonly property int devices: 2
    readonly property int settings: 3
    readonly property int about: 4
    readonly property int serverError: 5

    readonly property var labelKeys: ["inbox.title", "upload.title", "devices.title",
        "settings.title", "about.title"]
    readonly property var icons: [Icons.inbox, Icons.fileUpload, Icons.devices, Icons.settings,
        Icons.info]

    function label(index: int): string {
        return Texts.tr.text(labelKeys[index])
    }
}
