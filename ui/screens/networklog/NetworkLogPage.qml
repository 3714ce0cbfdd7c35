import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell

// "Network Log & Info": the network log and the facts that matter when two devices cannot
// find each other. Opened as a page of its own:
//   Navigator.openPage("Parcelo.Screens", "NetworkLogPage", Texts.tr.text("networkLog.title"), {})
Item {
    id: root

    readonly property string title: Texts.tr.text("networkLog.title")

    objectName: "networkLogPage"
    Accessible.role: Accessible.Pane
    Accessible.name: title
}
