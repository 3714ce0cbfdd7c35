import QtQuick
import Parcelo.Shell

// A square picture of a file: the preview of an image file (decoded at the needed width,
// off the event loop), or a card with the file's extension ("PDF", "FILE").
Item {
    id: root

    property string path // "" when the file has no path on this device
    property int fileType: 6 // FileType; 0 is image
    property color background: Theme.surfaceRaised
    property bool showPreview: true
    property real size: 32
    property var version // none, or the version that makes a replaced file decode afresh

    readonly property bool previewing: showPreview && path.length > 0 && fileType === 0
    readonly property color shadowColor: Qt.rgba(0, 0, 0, Theme.dark ? 0.87 : 0.26)
    readonly property int decodeWidth: FilePreviews.decodeWidth(Math.max(size, 128),
                                                                Screen.devicePixelRatio)

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    // The preview is made only for the files that show one; the label card, which most
    // rows of a long list show, is made in place (a loaded component costs as much again).
    Loader {
        anchors.fill: parent
        active: root.previewing
        sourceComponent: previewComponent
    }

    Component {
        id: previewComponent

        Item {
            ElevationShadow {
                anchors.fill: parent
                elevation: picture.status === Image.Ready ? 2 : 0
                color: root.shadowColor
                opacity: picture.opacity
            }
            Rectangle {
                anchors.fill: parent
                color: root.background
                opacity: picture.opacity
            }
            Image {
                id: picture
                objectName: "preview"
                anchors.fill: parent
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                smooth: true
                mipmap: true
                source: FilePreviews.source(root.path, root.decodeWidth, root.version)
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

    Item {
        anchors.fill: parent
        visible: !root.previewing
        ElevationShadow {
            anchors.fill: parent
            elevation: 3
            radius: 5
            color: root.shadowColor
        }
        Rectangle {
            anchors.fill: parent
            radius: 5
            color: root.background
            border.width: 1
            border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b,
                                  Theme.dark ? 0.22 : 0.14)
        }
        Text {
            objectName: "extension"
            anchors.fill: parent
            anchors.margins: 5
            text: FilePreviews.extensionLabel(root.path, Texts.tr.text("inbox.fileBadge"))
            textFormat: Text.PlainText
            color: Theme.primary
            font.family: Theme.fontFamily
            font.weight: Font.Bold
            font.pixelSize: 20
            fontSizeMode: Text.Fit
            minimumPixelSize: 4
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            maximumLineCount: 1
        }
    }
}
