import QtQuick
import QtQuick.Controls
import Parcelo.Shell

// The drag handle of a ReorderableDeviceList row: drag it to move the row; Ctrl+Up and
// Ctrl+Down move it by one place.
MaterialIcon {
    id: root

    required property ListView list
    required property int index
    property string accessibleName

    glyph: 0xe945 // drag_indicator
    color: Theme.onSurfaceVariant
    activeFocusOnTab: true
    Accessible.role: Accessible.Grip
    Accessible.name: accessibleName
    Accessible.ignored: false

    DragHandler {
        id: drag
        target: null
        yAxis.enabled: true
        xAxis.enabled: false
        onActiveChanged: {
            if (active)
                root.list.beginDrag(root.index)
            else
                root.list.endDrag()
        }
        onCentroidChanged: if (active) root.list.updateDrag(root.index, centroid.scenePosition.y)
    }
    HoverHandler {
        cursorShape: drag.active ? Qt.ClosedHandCursor : Qt.OpenHandCursor
    }

    Keys.onPressed: event => {
        if (!(event.modifiers & Qt.ControlModifier))
            return
        if (event.key === Qt.Key_Up && root.index > 0) {
            root.list.moveItem(root.index, root.index - 1)
            event.accepted = true
        } else if (event.key === Qt.Key_Down && root.index < root.list.count - 1) {
            root.list.moveItem(root.index, root.index + 1)
            event.accepted = true
        }
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: Theme.radiusSmall
        color: "transparent"
        border.color: Theme.primary
        border.width: 2
        visible: root.activeFocus
    }
}
