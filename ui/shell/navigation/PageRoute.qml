import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell

// A page over the whole window: with `showBar`, a bar with a back button and the title
// above the page. The page is either `page` (a component made with `pageProperties`) or
// the children. Escape and the back button close it without an answer.
Popup {
    id: root

    required property RouteHandle route
    property bool dismissible: true
    // The button that Return presses (OK, Submit, Save) when the focus is on nothing that
    // takes Return itself; a focused button takes Return first.
    property Item defaultButton: null
    property string title
    property bool showBar: true
    property Component page: null
    property var pageProperties: ({})
    property int transitionDuration: 250
    default property alias content: holder.data
    // What a screen reader calls the page: its title, or the question it asks when it
    // shows no bar.
    property string accessibleName: title
    readonly property Item pageItem: holder.pageItem
    // A page covers the window: the snackbar shows above it (dialogs and sheets cover it).
    readonly property bool coversWindow: true

    function answer(value: var): void {
        route.answer(value)
        close()
    }

    Accessible.name: accessibleName
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    dim: false
    focus: true
    padding: 0
    closePolicy: dismissible && route && route.dismissible ? Popup.CloseOnEscape : Popup.NoAutoClose

    background: Rectangle {
        color: Theme.surface
        PageBackground {
            anchors.fill: parent
        }
    }

    contentItem: ColumnLayout {
        spacing: 0
        LayoutMirroring.enabled: Texts.rtl
        LayoutMirroring.childrenInherit: true
        Accessible.role: Accessible.Pane
        Accessible.name: root.accessibleName

        RowLayout {
            visible: root.showBar
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.appBarHeight
            Layout.leftMargin: Theme.spacingXSmall
            Layout.rightMargin: Theme.spacingLarge
            spacing: Theme.spacingXSmall

            IconButton {
                glyph: Icons.arrowBack
                mirroredInRtl: true
                tooltip: Texts.tr.text("common.close")
                enabled: root.dismissible && root.route && root.route.dismissible
                onClicked: root.close()
            }
            Label {
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                font: Theme.titleLarge
                color: Theme.onSurface
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
            }
        }

        Item {
            id: holder

            property Item pageItem: null

            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    enter: Transition {
        ParallelAnimation {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: root.transitionDuration
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                property: "scale"
                from: 0.96
                to: 1
                duration: root.transitionDuration
                easing.type: Easing.OutCubic
            }
        }
    }
    exit: Transition {
        ParallelAnimation {
            NumberAnimation {
                property: "opacity"
                to: 0
                duration: 150
            }
            NumberAnimation {
                property: "scale"
                to: 0.96
                duration: 150
            }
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
        if (page) {
            let properties = Object.assign({}, pageProperties)
            holder.pageItem = page.createObject(holder, properties)
            if (holder.pageItem)
                holder.pageItem.anchors.fill = holder
        }
        open()
    }
}
