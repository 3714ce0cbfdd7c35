import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell

// The page of a tab whose screen is not built yet: its title, centred.
PageFrame {
    id: root

    property string title

    Label {
        anchors.centerIn: parent
        width: parent.width
        text: root.title
        font: Theme.headlineSmall
        color: Theme.mutedText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }
}
