import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The selection at the top of the Send tab. Collapsed: "3 files • 12.4 MB" and a strip of
// thumbnails; expanded: the files as a list or grid, page by page, each to open or remove.
// Empty: one big "Add" button. Whether it is expanded and how many pages it shows belong
// to the Send page.
Item {
    id: root

    property bool expanded: false
    property int pages: 1

    signal expandChanged(bool value)
    signal showMore

    readonly property bool empty: Send.fileCount === 0
    readonly property bool grid: Send.uploadGridView
    readonly property real gridWidth: card.width - 16
    readonly property string summary: Texts.tr.plural("upload.selectionSummary", Send.fileCount,
                                                      { size: Formats.size(Send.totalBytes) })

    function addFiles(): void {
        if (empty && expanded)
            expandChanged(false)
        Send.addFiles()
    }

    implicitHeight: card.height + 8 + 12

    ElevationShadow {
        anchors.fill: card
        elevation: root.empty ? 0 : 4
        radius: Theme.radiusCard
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.54 : 0.12)
    }

    Rectangle {
        id: card
        objectName: "selectedFilesCard"
        x: 16
        y: 8
        width: root.width - 32
        height: root.empty ? collapsedSize.implicitHeight : column.implicitHeight
        radius: Theme.radiusCard
        color: root.empty ? Theme.surfaceElevated : Theme.surface
        clip: true

        // The empty card keeps the height of a collapsed panel.
        Column {
            id: collapsedSize
            visible: false
            width: parent.width
            SelectedFilesHeader {
                width: parent.width
                text: Texts.tr.plural("upload.selectionSummary", 1, { size: Formats.size(0) })
            }
            Item {
                width: parent.width
                implicitHeight: footerButtons.implicitHeight + 12
                Row {
                    id: footerButtons
                    PanelTextButton { text: Texts.tr.text("common.add"); glyph: Icons.add }
                }
            }
        }

        Column {
            id: column
            visible: !root.empty
            width: parent.width

            SelectedFilesHeader {
                width: parent.width
                text: root.summary
                expanded: root.expanded
                grid: root.grid
                onToggled: root.expandChanged(!root.expanded)
                onViewToggled: Send.setUploadGridView(!root.grid)
            }

            Item {
                id: expandedArea
                width: parent.width
                clip: true
                height: root.expanded ? (root.grid ? gridView.implicitHeight : listView.implicitHeight) : 0
                Behavior on height {
                    NumberAnimation {
                        duration: 350
                        easing.type: Easing.InOutCubic
                    }
                }

                SelectedFilesList {
                    id: listView
                    width: parent.width
                    active: root.expanded && !root.grid
                    opacity: root.grid ? 0 : 1
                    visible: opacity > 0
                    pages: root.pages
                    Behavior on opacity {
                        NumberAnimation {
                            duration: 350
                        }
                    }
                }
                SelectedFilesGrid {
                    id: gridView
                    x: 8
                    y: 8
                    width: parent.width - 16
                    active: root.expanded && root.grid
                    opacity: root.grid ? 1 : 0
                    visible: opacity > 0
                    pages: root.pages
                    Behavior on opacity {
                        NumberAnimation {
                            duration: 350
                        }
                    }
                }
            }

            // Footer: the strip (collapsed) or the show-more link, then Add and Clear.
            Item {
                width: parent.width
                implicitHeight: footerRow.implicitHeight + 4 + 8

                MouseArea {
                    anchors.fill: parent
                    enabled: !root.expanded
                    onClicked: root.expandChanged(true)
                }
                RowLayout {
                    id: footerRow
                    x: Texts.rtl ? 8 : 16
                    y: 4
                    width: parent.width - 24
                    spacing: 0

                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.max(32, link.implicitHeight)
                        SelectedFilesStrip {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            visible: !root.expanded
                        }
                        Label {
                            id: link
                            objectName: "showMoreFiles"
                            readonly property int count: (Send.fileCount,
                                Send.hiddenFiles(root.pages, root.expanded, root.grid, root.gridWidth))
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            visible: root.expanded && count > 0
                            topPadding: Theme.spacingXSmall
                            bottomPadding: Theme.spacingXSmall
                            text: Texts.tr.format("upload.moreFilesLink", { n: count })
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.bodyMedium.pixelSize
                            font.weight: Font.Bold
                            color: Theme.primary
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                            Accessible.role: Accessible.Link
                            Accessible.name: text
                            Accessible.onPressAction: root.showMore()
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.showMore()
                            }
                        }
                    }
                    PanelTextButton {
                        objectName: "addFiles"
                        text: Texts.tr.text("common.add")
                        glyph: Icons.add
                        onClicked: root.addFiles()
                    }
                    PanelTextButton {
                        objectName: "clearFiles"
                        text: Texts.tr.text("upload.clear")
                        glyph: 0xe0b8 // clear_all
                        foregroundColor: Theme.error
                        onClicked: {
                            Send.clearFiles()
                            if (root.expanded)
                                root.expandChanged(false)
                        }
                    }
                }
            }
        }

        // The empty selection: the whole card adds files.
        AbstractButton {
            objectName: "addCard"
            anchors.fill: parent
            visible: root.empty
            text: Texts.tr.text("common.add")
            focusPolicy: Qt.StrongFocus
            Accessible.name: text
            Accessible.role: Accessible.Button
            Accessible.onPressAction: root.addFiles()
            onClicked: root.addFiles()
            background: Rectangle {
                radius: Theme.radiusCard
                color: Theme.primary
                opacity: parent.down ? Theme.statePressed : parent.hovered || parent.visualFocus ? Theme.stateHoverSubtle : 0
            }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: Theme.spacingXSmall
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: Icons.add
                        size: 28
                        color: Theme.primary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Texts.tr.text("common.add")
                        font: Theme.titleMedium
                        color: Theme.primary
                    }
                }
            }
        }
    }

    // The outline, 2 px inside the card's edge.
    Rectangle {
        anchors.fill: card
        radius: Theme.radiusCard
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(Theme.divider.r, Theme.divider.g, Theme.divider.b,
                              Theme.dark ? 0.45 : 0.55)
    }
}
