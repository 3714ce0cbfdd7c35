import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens

// The expanded panel as a grid: max(1, floor(width / 124)) columns of square cards, two
// rows per page; each card opens its file, its corner button removes it.
Item {
    id: root

    property bool active: false
    property int pages: 1

    readonly property int columns: Send.gridColumns(width)
    readonly property real side: width / columns

    implicitHeight: Math.ceil(files.count / columns) * side + 8

    SelectedFilesModel {
        id: files
        limit: root.active ? (Send.fileCount, Send.shownFiles(root.pages, true, root.width)) : 0
    }

    Grid {
        columns: root.columns
        spacing: 0
        Repeater {
            model: files
            delegate: Item {
                id: cell
                required property int index
                required property string name
                required property string path
                required property int fileType
                required property string sizeText

                width: root.side
                height: root.side

                FileGridCard {
                    anchors.fill: parent
                    accessibleName: cell.name
                    onTapped: Send.openFile(cell.index)
                    FileCard {
                        anchors.fill: parent
                        name: cell.name
                        path: cell.path
                        fileType: cell.fileType
                        sizeText: cell.sizeText
                        showPreview: Send.filePreviews
                        background: "transparent"
                    }
                }
                // The remove button at the card's top end corner.
                AbstractButton {
                    objectName: "removeFile"
                    x: Texts.rtl ? 0 : parent.width - width
                    width: 24
                    height: 24
                    text: Texts.tr.text("upload.remove")
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: text
                    Accessible.role: Accessible.Button
                    Accessible.onPressAction: Send.removeFile(cell.index)
                    onClicked: Send.removeFile(cell.index)
                    ToolTip.visible: hovered
                    ToolTip.text: text
                    ToolTip.delay: 600
                    background: Rectangle {
                        radius: width / 2
                        color: Theme.secondary
                    }
                    contentItem: MaterialIcon {
                        glyph: 0xe5c9 // cancel
                        size: Theme.iconSize
                        color: Theme.onSecondary
                    }
                }
            }
        }
    }
}
