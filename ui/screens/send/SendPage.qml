import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The Send tab: the selected files at the top, then the nearby devices (paired first, in
// the user's order); hidden devices behind "Show more". Everything shown comes from
// Send; the page keeps only what is open and how far it is scrolled.
Item {
    id: root

    property bool asTab: true
    property bool showHiddenDevices: false
    property bool filesPanelExpanded: false
    property int filesPanelPages: 1
    property int lastVisibleCount: 0

    readonly property bool wide: !PageLayout.isCompact(Window.window ? Window.window.width : width)
    readonly property var insets: PageLayout.insets(width, asTab, Texts.rtl)
    readonly property bool placeholderWanted: Send.visibleDevices.count === 0 || Send.scanning

    objectName: "sendPage"

    function toggleShowHidden(): void {
        showHiddenDevices = !showHiddenDevices
        if (showHiddenDevices)
            scrollLater.restart()
    }

    function setFilesPanelExpanded(value: bool): void {
        filesPanelExpanded = value
        if (value)
            filesPanelPages = 1
    }

    // Tab follows the picture: the header, the device rows from the top, then the footer.
    // The list makes its header and footer first and each row later, so the rows would
    // come after the footer's "Show more" in Tab order.
    function orderTabChain(): void {
        const footer = list.footerItem
        if (!footer)
            return
        const rows = []
        for (let i = 0; i < list.contentItem.children.length; ++i) {
            const item = list.contentItem.children[i]
            if (item.deviceRow === true)
                rows.push(item)
        }
        rows.sort((a, b) => a.y - b.y)
        FocusKeeper.tabOrder([list.headerItem].concat(rows, [footer]))
    }

    Timer {
        id: scrollLater
        interval: 200
        onTriggered: {
            scroll.to = Math.max(list.originY, list.contentHeight + list.originY - list.height)
            scroll.restart()
        }
    }
    NumberAnimation {
        id: scroll
        target: list
        property: "contentY"
        duration: 1000
        easing.type: Easing.Bezier
        easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
    }

    ListView {
        id: list
        objectName: "sendList"
        anchors.fill: parent
        topMargin: root.wide ? 8 : 0
        bottomMargin: root.wide ? 8 : 0
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        model: Send.visibleDevices
        reuseItems: true
        cacheBuffer: 400
        ScrollBar.vertical: ScrollBar {}
        // Pull to refresh: a scan starts when a pull past 40 px is let go.
        onDragEnded: if (contentY < originY - topMargin - 40) NearbyScan.refresh()

        header: Column {
            x: root.insets.left
            width: root.insets.contentWidth

            SelectedFilesPanel {
                width: parent.width
                expanded: root.filesPanelExpanded
                pages: root.filesPanelPages
                onExpandChanged: value => root.setFilesPanelExpanded(value)
                onShowMore: root.filesPanelPages += 1
            }

            RowLayout {
                width: parent.width
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.spacingLarge
                    text: Texts.tr.text("devicesPage.title")
                    font: Theme.titleMedium
                    color: Theme.onSurface
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                RescanButton {
                    scanning: Send.scanning
                }
                DeviceTypeFilterMenu {
                    Layout.rightMargin: Theme.spacingSmall
                    hiddenTypes: Send.hiddenDeviceTypes
                }
            }

            // The placeholder slot: a card while no device is listed or a scan runs.
            Item {
                id: slot
                width: parent.width
                clip: true
                // Animated only while devices were listed and still are.
                readonly property bool animated: root.lastVisibleCount > 0
                                                 && Send.visibleDevices.count > 0
                height: root.placeholderWanted ? placeholder.implicitHeight : 0
                opacity: root.placeholderWanted ? 1 : 0
                Behavior on height {
                    enabled: slot.animated
                    NumberAnimation {
                        duration: 350
                        easing.type: Easing.InOutCubic
                    }
                }
                Behavior on opacity {
                    enabled: slot.animated
                    NumberAnimation {
                        duration: 350
                    }
                }

                DevicePlaceholderCard {
                    id: placeholder
                    objectName: "device-placeholder"
                    width: parent.width
                    visible: slot.height > 0
                    scanning: Send.scanning
                }
            }
        }

        onCountChanged: Qt.callLater(root.orderTabChain)

        delegate: UploadDeviceTile {
            readonly property bool deviceRow: true
            width: root.insets.contentWidth
            x: root.insets.left
            Component.onCompleted: Qt.callLater(root.orderTabChain)
            onYChanged: Qt.callLater(root.orderTabChain)
        }

        footer: Column {
            x: root.insets.left
            width: root.insets.contentWidth

            IconButton {
                objectName: "showMore"
                anchors.horizontalCenter: parent.horizontalCenter
                padding: Theme.spacingSmall
                implicitWidth: 40
                implicitHeight: 40
                glyph: 0xe5cf // expand_more
                rotation: root.showHiddenDevices ? 180 : 0
                tooltip: root.showHiddenDevices ? Texts.tr.text("upload.showLess")
                                                : Texts.tr.text("upload.showMore")
                onClicked: root.toggleShowHidden()
            }
            Item {
                width: 1
                height: 10
            }
            Column {
                id: hiddenPart
                width: parent.width
                opacity: root.showHiddenDevices ? 1 : 0
                visible: opacity > 0
                Behavior on opacity {
                    NumberAnimation {
                        duration: 500
                    }
                }

                Repeater {
                    model: root.showHiddenDevices || hiddenPart.visible ? Send.hiddenDevices : null
                    delegate: UploadDeviceTile {
                        width: hiddenPart.width
                    }
                }
                Label {
                    width: parent.width - 32
                    x: 16
                    text: Texts.tr.text("devicesPage.help")
                    font: Theme.bodySmall
                    color: Theme.onSurface
                    // Lines 1.6 times the font size apart (a proportional line height would
                    // scale the font's own, larger line spacing).
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Theme.bodySmall.pixelSize * 1.6
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                Item {
                    width: 1
                    height: 10
                }
                TextButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Texts.tr.text("devicesPage.needHelp")
                    onClicked: Send.openHelp()
                }
                Item {
                    width: 1
                    height: 16
                }
            }
        }
    }

    // The number of listed devices as of the last frame: decides whether the placeholder
    // animates.
    Connections {
        target: root.Window.window
        function onFrameSwapped(): void {
            if (root.lastVisibleCount !== Send.visibleDevices.count)
                root.lastVisibleCount = Send.visibleDevices.count
        }
    }
}
