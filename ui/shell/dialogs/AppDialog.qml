import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell

// The common dialog frame: the title, the content below it (both at most 372 px wide, the
// content scrolls when the window is short) and the action buttons in the given order at
// the end. Escape or a press outside closes it without an answer unless it is not
// dismissible; answer(value) closes it with a value.
Dialog {
    id: root

    required property RouteHandle route
    property bool dismissible: true
    // The button that Return presses (OK, Submit, Save) when the focus is on nothing that
    // takes Return itself; a focused button takes Return first.
    property Item defaultButton: null
    default property alias content: body.data
    property alias actions: actionRow.data
    // Space kept between the dialog and the window's edges.
    property real outerHorizontalMargin: 40
    property real outerVerticalMargin: 24

    readonly property real maxContentWidth: PageLayout.dialogTextMaxWidth
    readonly property real minContentWidth: 232

    function answer(value: var): void {
        route.answer(value)
        close()
    }

    anchors.centerIn: parent
    width: Math.min(implicitWidth, parent ? parent.width - 2 * outerHorizontalMargin : implicitWidth)
    height: Math.min(implicitHeight, parent ? parent.height - 2 * outerVerticalMargin : implicitHeight)
    modal: true
    Overlay.modal: Rectangle {
        color: Qt.rgba(Theme.scrim.r, Theme.scrim.g, Theme.scrim.b, Theme.scrimOpacity)
    }
    focus: true
    closePolicy: dismissible && route && route.dismissible
                 ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.NoAutoClose
    padding: Theme.spacingXLarge
    topPadding: Theme.spacingLarge
    bottomPadding: Theme.spacingSmall

    background: Rectangle {
        color: Theme.dialogBackground
        radius: Theme.radiusDialog
    }

    header: Label {
        LayoutMirroring.enabled: Texts.rtl
        visible: text.length > 0
        text: Texts.paragraph(root.title)
        textFormat: Text.PlainText
        clip: true // a peer text of stacked accents stays inside its own box
        font: Theme.headlineSmall
        color: Theme.onSurface
        wrapMode: Text.Wrap
        // In line with the content: the dialog's own side padding.
        leftPadding: root.leftPadding
        rightPadding: root.rightPadding
        topPadding: Theme.spacingXLarge
        width: Math.min(implicitWidth, root.maxContentWidth + leftPadding + rightPadding)
        horizontalAlignment: Text.AlignLeft
    }

    contentItem: Flickable {
        LayoutMirroring.enabled: Texts.rtl
        LayoutMirroring.childrenInherit: true
        implicitWidth: Math.max(root.minContentWidth, Math.min(root.maxContentWidth, body.implicitWidth))
        implicitHeight: body.implicitHeight
        contentWidth: width
        contentHeight: body.implicitHeight
        clip: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: body
            width: parent.width
            spacing: Theme.spacingLarge
        }
    }

    footer: Item {
        LayoutMirroring.enabled: Texts.rtl
        LayoutMirroring.childrenInherit: true
        implicitHeight: actionRow.implicitHeight + 24
        implicitWidth: actionRow.implicitWidth + 48
        RowLayout {
            id: actionRow
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacingXLarge
            anchors.top: parent.top
            spacing: Theme.spacingSmall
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

    Component.onCompleted: {
        // Tab goes as the eye does: the title row, the content, then the actions.
        FocusKeeper.tabOrder([header, contentItem, footer])
        open()
    }
}
