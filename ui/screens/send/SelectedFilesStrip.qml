import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens

// The collapsed panel's row of 32 px thumbnails, 8 px apart; when not all fit, the last
// slot says how many more there are.
Item {
    id: root

    readonly property int slots: Send.stripSlots(width)
    readonly property int fileCount: Send.fileCount
    readonly property bool overflow: slots < fileCount
    readonly property int chipCount: slots <= 0 ? 0 : overflow ? slots - 1 : fileCount

    implicitHeight: 32
    height: 32

    SelectedFilesModel {
        id: files
        limit: root.chipCount
    }

    Row {
        spacing: Theme.spacingSmall
        Repeater {
            model: files
            delegate: Item {
                id: chip
                required property string name
                required property string path
                required property int fileType
                width: 32
                height: 32
                FileThumbnail {
                    size: 32
                    path: chip.path
                    fileType: chip.fileType
                    showPreview: Send.filePreviews
                }
                ToolTip.visible: chipHover.hovered
                ToolTip.text: name
                ToolTip.delay: 600
                HoverHandler {
                    id: chipHover
                }
            }
        }
        Item {
            objectName: "moreFilesBadge"
            visible: root.overflow && root.slots > 0
            width: 32
            height: 32
            ToolTip.visible: badgeHover.hovered
            ToolTip.text: Texts.tr.format("upload.moreFiles", { n: root.fileCount - root.chipCount })
            ToolTip.delay: 600
            HoverHandler {
                id: badgeHover
            }
            MaterialIcon {
                anchors.centerIn: parent
                glyph: 0xe5d3 // more_horiz
                color: Theme.divider
            }
        }
    }
}
