import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The panel's header: the expand arrow, the summary centred, and while expanded the
// list/grid switch (an empty 48 px box while collapsed, so the text stays centred). A tap
// anywhere on the row toggles the panel.
Item {
    id: root

    property string text
    property bool expanded: false
    property bool grid: false

    signal toggled
    signal viewToggled

    implicitHeight: Math.max(Theme.touchTarget, summary.implicitHeight + 8) + 8

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.toggled()
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: Theme.spacingXSmall
        spacing: 0

        // The arrow; screen readers and the keyboard reach the toggle through it.
        AbstractButton {
            objectName: "expandFiles"
            implicitWidth: 40
            implicitHeight: 40
            text: root.expanded ? Texts.tr.text("upload.showLess") : Texts.tr.text("upload.showMore")
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: root.toggled()
            onClicked: root.toggled()
            // A tooltip of its own: the shared one keeps the text it was shown with, so it
            // would still say "Show more" after a click expanded the list.
            ToolTip {
                visible: parent.hovered
                z: Theme.tooltipZ
                text: parent.text
                delay: 600
            }
            background: Rectangle {
                radius: width / 2
                color: Theme.onSurfaceVariant
                opacity: parent.down ? Theme.statePressed : parent.hovered || parent.visualFocus ? Theme.stateHover : 0
            }
            contentItem: MaterialIcon {
                glyph: 0xe5cf // expand_more
                rotation: root.expanded ? 180 : 0
                color: Theme.onSurfaceVariant
            }
        }
        Label {
            id: summary
            objectName: "summary"
            Layout.fillWidth: true
            text: root.text
            textFormat: Text.PlainText
            font: Theme.bodyLarge
            color: Theme.onSurface
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Item {
            implicitWidth: Theme.touchTarget
            implicitHeight: Theme.touchTarget
            IconButton {
                objectName: "viewToggle"
                anchors.fill: parent
                opacity: root.expanded ? 1 : 0
                visible: opacity > 0
                Behavior on opacity {
                    NumberAnimation {
                        duration: 350
                    }
                }
                glyph: root.grid ? Icons.list : Icons.gridView
                tooltip: root.grid ? Texts.tr.text("inbox.viewMode.list")
                                   : Texts.tr.text("inbox.viewMode.grid")
                onClicked: root.viewToggled()
            }
        }
    }
}
