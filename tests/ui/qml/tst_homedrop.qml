import QtQuick
import QtTest
import Parcelo.Shell
import Parcelo.Screens

// The window's drop target takes files from other programs and refuses items dragged out
// of this one.
Item {
    id: root
    width: 900
    height: 680

    HomePage {
        id: home
        anchors.fill: parent
    }

    Rectangle {
        id: ownItem
        width: 40
        height: 40
        x: 500
        y: 300
        Drag.keys: ["text/uri-list", Home.ownDragFormat]
        Drag.mimeData: ({ "text/uri-list": "file:///tmp/received.txt" })
        Drag.hotSpot.x: 20
        Drag.hotSpot.y: 20
    }

    TestCase {
        name: "HomeDrop"
        when: windowShown

        function test_itemsDraggedOutOfThisProgramAreRefused() {
            Home.selectTab(2)
            ownItem.Drag.active = true
            ownItem.x += 30
            wait(50)
            compare(home.dragging, false)
            compare(ownItem.Drag.target, null)
            ownItem.Drag.drop()
            ownItem.Drag.active = false
            compare(Home.currentTab, 2)
        }
    }
}
