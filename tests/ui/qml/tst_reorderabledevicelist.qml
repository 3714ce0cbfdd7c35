import QtQuick
import QtTest
import Parcelo.Shell
import Parcelo.Screens

Item {
    id: root
    width: 300
    height: 300

    ListModel {
        id: devices
        ListElement { name: "A" }
        ListElement { name: "B" }
        ListElement { name: "C" }
    }

    ReorderableDeviceList {
        id: list
        anchors.fill: parent
        sourceModel: devices
        rowDelegate: Item {
            id: row
            required property int index
            required property string name
            objectName: "row-" + name
            width: list.width
            height: 50
            Text {
                text: row.name
            }
            ReorderHandle {
                objectName: "handle-" + row.name
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                list: row.ListView.view
                index: row.index
            }
        }
    }

    SignalSpy {
        id: reordered
        target: list
        signalName: "reordered"
    }

    TestCase {
        name: "ReorderableDeviceList"
        when: windowShown

        function order() {
            let names = []
            for (let i = 0; i < list.count; ++i)
                names.push(list.itemAtIndex(i).name)
            return names.join("")
        }

        function init() {
            reordered.clear()
            devices.clear()
            devices.append({ name: "A" })
            devices.append({ name: "B" })
            devices.append({ name: "C" })
            waitForRendering(list)
        }

        function test_keyboardMovesByOnePlace() {
            const handle = findChild(list, "handle-A")
            handle.forceActiveFocus()
            keyClick(Qt.Key_Down, Qt.ControlModifier)
            compare(reordered.count, 1)
            compare(reordered.signalArguments[0][0], 0)
            compare(reordered.signalArguments[0][1], 1)
            tryVerify(() => order() === "BAC", 1000, order())
        }

        function test_draggingBelowTheLastRowReportsTheFinalPosition() {
            const handle = findChild(list, "handle-A")
            mousePress(handle, handle.width / 2, handle.height / 2)
            for (let step = 1; step <= 12; ++step)
                mouseMove(handle, handle.width / 2, handle.height / 2 + step * 12)
            mouseRelease(handle, handle.width / 2, handle.height / 2 + 144)
            compare(reordered.count, 1)
            compare(reordered.signalArguments[0][0], 0)
            compare(reordered.signalArguments[0][1], 2)
            tryVerify(() => order() === "BCA", 1000, order())
        }
    }
}
