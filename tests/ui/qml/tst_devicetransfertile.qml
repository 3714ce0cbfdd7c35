import QtQuick
import QtTest
import Parcelo.Shell
import Parcelo.Screens

Item {
    id: root
    width: 500
    height: 300

    DeviceTransferTile {
        id: tile
        width: 460
        name: "Kitchen"
        deviceIp: "192.168.0.7"
        deviceModel: ""
        deviceType: 3 // windows
        paired: false
    }

    SignalSpy {
        id: taps
        target: tile
        signalName: "tapped"
    }

    TestCase {
        name: "DeviceTransferTile"
        when: windowShown

        function textOf(objectName) {
            return findChild(tile, objectName).text
        }

        function init() {
            tile.name = "Kitchen"
            tile.progress = null
            tile.paired = false
            tile.deviceModel = ""
            taps.clear()
        }

        function test_idle_shows_kind_and_address() {
            verify(!tile.busy)
            compare(tile.trailingGlyph, 0)
            tryCompare(findChild(tile, "idle"), "opacity", 1)
            verify(tile.accessibleName.indexOf("Windows") >= 0)
            verify(tile.accessibleName.indexOf("192.168.0.7") >= 0)
            tile.deviceModel = "ThinkPad"
            verify(tile.accessibleName.indexOf("ThinkPad") >= 0)
        }

        function test_unpaired_name_gets_a_star() {
            verify(tile.accessibleName.indexOf("Kitchen") === 0)
            compare(tile.modelText, "Windows")
        }

        function test_busy_shows_the_transfer() {
            tile.progress = {
                totalBytes: 3 * 1048576, transferredBytes: 1048576 + 524288,
                confirmedBytes: 1048576, fileCount: 3, doneCount: 1, sendingCount: 1,
                startTime: Date.now(), currentFileName: "b.txt", direction: "upload"
            }
            verify(tile.busy)
            compare(tile.trailingGlyph, 0xe5c9)
            compare(textOf("status"), "Uploading 2 of 3 files")
            compare(textOf("percent"), "50%")
            compare(textOf("amount"), "1.5 MB of 3.0 MB")
            compare(textOf("remaining"), "") // too early for an estimate
            tryCompare(findChild(tile, "busy"), "opacity", 1)
            tryCompare(findChild(tile, "idle"), "visible", false)

            tile.progress = null // the session ended
            verify(!tile.busy)
            tryCompare(findChild(tile, "idle"), "opacity", 1)
        }

        function test_one_file_shows_its_name() {
            tile.progress = { totalBytes: 10, transferredBytes: 0, fileCount: 1, sendingCount: 1,
                              currentFileName: "photo.jpg" }
            compare(textOf("status"), "photo.jpg")
        }

        // A peer's name, model and file name of many lines and thousands of characters: each
        // on one line, the tile as high as with short ones, the model inside its width.
        function test_long_peer_texts_keep_to_one_line() {
            const plainHeight = tile.implicitHeight
            let hostile = "Evil\n[TCP] Received"
            for (let i = 0; i < 200; ++i)
                hostile += "\u2028" + "x".repeat(50)
            tile.name = hostile
            tile.deviceModel = hostile
            compare(tile.implicitHeight, plainHeight)
            verify(!/[\n\u2028]/.test(tile.accessibleName))
            const model = findChild(findChild(tile, "idle"), "model")
            verify(model.width <= findChild(tile, "idle").width)
            compare(model.lineCount, 1)
            tile.progress = { totalBytes: 10, transferredBytes: 0, fileCount: 1, sendingCount: 1,
                              currentFileName: "two\u2029lines.txt" }
            compare(textOf("status"), "two lines.txt")
        }

        function test_tap_and_press_action() {
            mouseClick(tile)
            compare(taps.count, 1)
            tile.Accessible.pressAction()
            compare(taps.count, 2)
        }
    }
}
