import QtQuick
import Parcelo.Shell

// The content of a file's grid card: the size text above, the preview (fitted) or the
// extension in the middle, the name below.
Rectangle {
    id: root

    property string name
    property string path
    property int fileType: 6
    property string sizeText
    property color textColor: Theme.onSurface
    // The extension's colour: the primary colour, unless the card itself is drawn in it.
    property color accentColor: Theme.primary
    property bool showPreview: true
    property var version
    property alias background: root.color

    readonly property bool previewing: showPreview && path.length > 0 && fileType === 0

    color: Theme.surfaceRaised

    Column {
        anchors.fill: parent
        anchors.margins: Theme.spacingSmall

        Text {
            id: sizeLabel
            width: parent.width
            objectName: "sizeLabel"
            text: root.sizeText
            textFormat: Text.PlainText
            font: Theme.labelSmall
            color: root.textColor
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Item {
            id: middle
            width: parent.width
            height: Math.max(0, parent.height - sizeLabel.height - nameLabel.height)

            // Most cards show an extension: the picture is made only for a preview.
            Loader {
                anchors.fill: parent
                active: root.previewing
                sourceComponent: Item {
                    Image {
                        id: picture
                        objectName: "preview"
                        anchors.fill: parent
                        anchors.margins: Theme.spacingSmall
                        asynchronous: true
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                        mipmap: true
                        source: FilePreviews.source(root.path, FilePreviews.decodeWidth(
                                                        200, Screen.devicePixelRatio), root.version)
                        opacity: status === Image.Ready ? 1 : 0
                        Behavior on opacity {
                            NumberAnimation {
                                duration: 350
                            }
                        }
                    }
                    PreviewErrorIcon {
                        anchors.fill: parent
                        visible: picture.status === Image.Error
                    }
                }
            }
            Text {
                objectName: "extension"
                visible: !root.previewing
                anchors.fill: parent
                text: FilePreviews.extensionLabel(root.name, Texts.tr.text("inbox.fileBadge"))
                textFormat: Text.PlainText
                color: root.accentColor
                font.family: Theme.titleLarge.family
                font.pixelSize: Theme.titleLarge.pixelSize > 0 ? Theme.titleLarge.pixelSize : 22
                font.weight: Font.Bold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 6
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                maximumLineCount: 1
            }
        }
        Text {
            id: nameLabel
            objectName: "nameLabel"
            width: parent.width
            text: root.name
            textFormat: Text.PlainText
            // A peer text of stacked accents stays inside its own box.
            clip: Texts.needsClip(text)
            font: Theme.labelSmall
            color: root.textColor
            horizontalAlignment: Text.AlignHCenter
            // Whole words per line (a word longer than the line still breaks), and always
            // the room of two lines, so the extensions of neighbouring cards line up.
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            height: Math.ceil(nameMetrics.lineSpacing * 2)
            verticalAlignment: Text.AlignTop
            FontMetrics {
                id: nameMetrics
                font: nameLabel.font
            }
        }
    }
}
