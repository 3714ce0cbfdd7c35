import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens

// The expanded panel as a list: the first 5 × pages files, 72 px rows with a thumbnail,
// the name, size and folder, and a remove button. A tap opens the file.
Column {
    id: root

    property bool active: false
    property int pages: 1

    SelectedFilesModel {
        id: files
        limit: root.active ? (Send.fileCount, Send.shownFiles(root.pages, false, 0)) : 0
    }

    Repeater {
        model: files
        delegate: ItemDelegate {
            id: row
            required property int index
            required property string name
            required property string path
            required property int fileType
            required property string sizeText
            required property string folder

            width: root.width
            height: 73 // 72 px and 1 px free below
            leftPadding: Texts.rtl ? 4 : 16
            rightPadding: Texts.rtl ? 16 : 4
            topPadding: 0
            bottomPadding: 1
            text: name
            Accessible.name: name
            Accessible.onPressAction: Send.openFile(index)
            onClicked: Send.openFile(index)

            contentItem: Row {
                spacing: Theme.spacingLarge
                FileThumbnail {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 40
                    path: row.path
                    fileType: row.fileType
                    showPreview: Send.filePreviews
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.availableWidth - 40 - 48 - 32
                    Label {
                        width: parent.width
                        text: row.name
                        textFormat: Text.PlainText
                        font: Theme.bodyLarge
                        color: Theme.onSurface
                        wrapMode: Text.WrapAnywhere
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                    Label {
                        width: parent.width
                        text: row.folder.length > 0 ? row.sizeText + " • " + row.folder : row.sizeText
                        textFormat: Text.PlainText
                        font: Theme.bodySmall
                        color: Theme.mutedText
                        wrapMode: Text.WrapAnywhere
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                IconButton {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: Icons.close
                    tooltip: Texts.tr.text("upload.remove")
                    onClicked: Send.removeFile(row.index)
                }
            }
        }
    }
}
