import QtQuick
import Parcelo.Shell
import Parcelo.Screens

// The entry's preview: the picture itself for images when previews are on, else the file
// type's icon on a tinted square.
Rectangle {
    id: root

    property string filePath
    property int fileType: 6
    property bool previews: true
    property bool large: false

    radius: 8
    color: Theme.surfaceContainerHigh
    clip: true

    Image {
        id: picture
        anchors.fill: parent
        visible: status === Image.Ready
        source: root.previews && root.fileType === 0 && root.filePath.length > 0
                ? "file://" + encodeURI(root.filePath) : ""
        sourceSize.width: root.large ? 256 : 80
        sourceSize.height: root.large ? 256 : 80
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
    }

    MaterialIcon {
        anchors.centerIn: parent
        visible: !picture.visible
        glyph: InboxIcons.fileGlyph(root.fileType)
        size: root.large ? Math.min(48, root.height * 0.5) : 24
        color: Theme.onSurfaceVariant
    }
}
