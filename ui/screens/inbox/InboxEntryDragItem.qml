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
    // Whether Tab stops here (the page lets Tab stop at one entry of its list, the arrow
    // keys move between them).
    property bool tabStop: true
    readonly property bool inboxEntry: true
    default property alias child: holder.data
    signal tapped()
    signal longPressed()
    // An arrow, Home, End, Page Up or Page Down key pressed here or on the entry's buttons.
    signal navigate(int key)
    // The view took the entry away (it was removed or scrolled far out of view).
    signal pooled()

    // Return or Space opens it (toggles it while selecting), as a click does. (Qt refuses to
    // take the Tab stop from the item that has the focus: it goes when the focus goes.)
    activeFocusOnTab: tabStop || activeFocus
    Keys.onReturnPressed: root.tapped()
    Keys.onEnterPressed: root.tapped()
    Keys.onSpacePressed: root.tapped()
    Keys.onPressed: event => {
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            return
        switch (event.key) {
        case Qt.Key_Up:
        case Qt.Key_Down:
        case Qt.Key_Left:
        case Qt.Key_Right:
        case Qt.Key_Home:
        case Qt.Key_End:
        case Qt.Key_PageUp:
        case Qt.Key_PageDown:
            event.accepted = true
            root.navigate(event.key)
            break
        }
    }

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
        // Only while the keyboard is used: the focus also comes here after a click deleted
        // the entry it was on.
        visible: root.activeFocus && Navigator.keyboardNavigation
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
