import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell

// The common bottom-sheet frame: a panel at most `maximumWidth` wide at the bottom edge,
// centred, with rounded top corners; an optional centred title and message above the
// content. In error colours with `error`. A press beside or above the panel or Escape
// closes it without an answer unless it is not dismissible.
Popup {
    id: root

    required property RouteHandle route
    property bool dismissible: true
    // The button that Return presses (OK, Submit, Save) when the focus is on nothing that
    // takes Return itself; a focused button takes Return first.
    property Item defaultButton: null
    property string title
    property string message
    property bool error: false
    property real maximumWidth: PageLayout.bottomSheetMaxWidth
    // {left, top, right, bottom}; null: 16 px left, top and right, 16 px at the bottom.
    property var contentPadding: null
    default property alias content: child.data

    readonly property color sheetColor: error ? Theme.errorContainer : Theme.surfaceContainerLow
    readonly property color textColor: error ? Theme.onErrorContainer : Theme.onSurface
    readonly property var padding4: contentPadding
                                    ? contentPadding : ({ left: 16, top: 16, right: 16, bottom: 16 })
    readonly property bool hasHeader: title.length > 0 || message.length > 0

    function answer(value: var): void {
        route.answer(value)
        close()
    }

    // A screen reader names the sheet by its title.
    Accessible.name: title
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    width: parent ? Math.min(maximumWidth, parent.width) : maximumWidth
    height: parent ? Math.min(implicitHeight, parent.height - 24) : implicitHeight
    modal: true
    Overlay.modal: Rectangle {
        color: Qt.rgba(Theme.scrim.r, Theme.scrim.g, Theme.scrim.b, Theme.scrimOpacity)
    }
    focus: true
    padding: 0
    closePolicy: dismissible && route && route.dismissible
                 ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.NoAutoClose
    background: null

    contentItem: Item {
        implicitHeight: column.implicitHeight
        LayoutMirroring.enabled: Texts.rtl
        LayoutMirroring.childrenInherit: true
        Accessible.role: Accessible.Dialog
        Accessible.name: root.title
        transform: Translate {
            id: slide
        }

        // Rounded top corners, square bottom corners.
        Item {
            anchors.fill: parent
            clip: true
            Rectangle {
                anchors.fill: parent
                anchors.bottomMargin: -radius
                radius: Theme.radiusSheet
                color: root.sheetColor
            }
        }

        Flickable {
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.implicitHeight
            clip: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                width: parent.width
                spacing: 0

                Label {
                    visible: root.title.length > 0
                    Layout.fillWidth: true
                    Layout.topMargin: root.padding4.top
                    Layout.leftMargin: root.padding4.left
                    Layout.rightMargin: root.padding4.right
                    text: Texts.paragraph(root.title)
                    textFormat: Text.PlainText
                    clip: true // a peer text of stacked accents stays inside its own box
                    font.family: Theme.headlineSmall.family
                    font.pixelSize: Theme.headlineSmall.pixelSize
                    font.weight: Font.Bold
                    color: root.textColor
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Label {
                    visible: root.message.length > 0
                    Layout.fillWidth: true
                    Layout.topMargin: root.title.length > 0 ? 16 : root.padding4.top + 16
                    Layout.bottomMargin: 20
                    Layout.leftMargin: root.padding4.left + Theme.spacingText
                    Layout.rightMargin: root.padding4.right + Theme.spacingText
                    text: Texts.paragraph(root.message)
                    textFormat: Text.PlainText
                    clip: true
                    font: Theme.bodyLarge
                    color: root.textColor
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                ColumnLayout {
                    id: child
                    Layout.fillWidth: true
                    Layout.topMargin: root.hasHeader ? 0 : root.padding4.top
                    Layout.leftMargin: root.padding4.left
                    Layout.rightMargin: root.padding4.right
                    Layout.bottomMargin: root.padding4.bottom
                    spacing: 0
                }
            }
        }
    }

    enter: Transition {
        NumberAnimation {
            target: slide
            property: "y"
            from: root.height
            to: 0
            duration: 250
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            target: slide
            property: "y"
            from: 0
            to: root.height
            duration: 200
            easing.type: Easing.InCubic
        }
    }

    onAboutToHide: route.leave()
    onClosed: route.closed()

    Binding {
        target: root.route
        property: "defaultButton"
        value: root.defaultButton
    }

    Connections {
        target: root.route
        function onCloseRequested(): void {
            root.close()
        }
    }

    Component.onCompleted: open()
}
