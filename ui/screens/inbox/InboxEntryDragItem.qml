import QtQuick
import Parcelo.Shell
import Parcelo.Screens

// Makes a row or card a drag source: the stored files as "text/uri-list" (copy only) plus
// this program's own format, so the window's own drop target refuses them. In selection
// mode the drag carries every selected entry (this one first). Taps and long presses go
// to the entry.
Item {
    id: root

    property int entryIndex: -1
    default property alias child: holder.data
    signal tapped()
    signal longPressed()

    // Reached with Tab like any control; Return or Space opens it (toggles it while
    // selecting), as a click does.
    activeFocusOnTab: true
    Keys.onReturnPressed: root.tapped()
    Keys.onEnterPressed: root.tapped()
    Keys.onSpacePressed: root.tapped()

    opacity: dragSource.Drag.active ? 0.5 : 1
    Behavior on opacity {
        NumberAnimation { duration: 250 }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        drag.target: dragSource
        drag.threshold: 8
        pressAndHoldInterval: 500
        onPressed: {
            dragSource.x = 0
            dragSource.y = 0
        }
        onClicked: root.tapped()
        onPressAndHold: root.longPressed()
        drag.onActiveChanged: {
            if (drag.active) {
                Inbox.selectForDrag(root.entryIndex)
                const data = Inbox.dragData(root.entryIndex)
                if (Object.keys(data).length === 0)
                    return
                dragSource.Drag.mimeData = data
                dragSource.Drag.active = true
            }
        }
    }

    // Above the pointer area, so the row's own buttons take their clicks.
    Item {
        id: holder
        anchors.fill: parent
    }

    // Where the keyboard is.
    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: 12
        color: "transparent"
        border.width: 2
        border.color: Theme.primary
        visible: root.activeFocus
        enabled: false
    }

    Item {
        id: dragSource
        width: 1
        height: 1
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.CopyAction
        Drag.proposedAction: Qt.CopyAction
        Drag.onDragFinished: {
            Drag.active = false
            x = 0
            y = 0
        }
    }
}
