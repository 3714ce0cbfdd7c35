import QtQuick
import QtTest
import Parcelo.Shell
import Parcelo.Screens

// A peer's name (or file name) of thousands of stacked accents stays inside its own box:
// it never draws over the cards and rows around it.
Item {
    id: root
    width: 500
    height: 500

    readonly property int band: 260
    readonly property string accents: {
        let text = "a"
        for (let i = 0; i < 3000; ++i)
            text += "\u0301"
        return text
    }

    // The neighbours above the item under test: they must stay as the item with a plain name
    // leaves them.
    Rectangle {
        width: root.width
        height: root.band
        color: "white"
    }
    Item {
        id: slot
        y: root.band
        width: root.width
        height: root.height - root.band
    }

    Component {
        id: deviceTile
        DeviceTransferTile {
            width: 460
            deviceIp: "10.0.0.2"
        }
    }
    Component {
        id: fileCard
        FileCard {
            width: 120
            height: 160
            sizeText: "1 KB"
            showPreview: false
        }
    }
    Component {
        id: inboxRow
        InboxListTile {
            width: 460
        }
    }

    TestCase {
        name: "PeerNames"
        when: windowShown

        function test_a_name_stays_in_its_box_data() {
            const file = { totalBytes: 10, transferredBytes: 0, fileCount: 1, sendingCount: 1,
                           currentFileName: root.accents, direction: "receive" }
            return [
                { tag: "unpaired device", component: deviceTile,
                  properties: { name: root.accents, paired: false } },
                { tag: "paired device", component: deviceTile,
                  properties: { name: root.accents, paired: true } },
                { tag: "file in transfer", component: deviceTile,
                  properties: { name: "Box", progress: file } },
                { tag: "file card", component: fileCard, properties: { name: root.accents } },
                { tag: "inbox row", component: inboxRow,
                  properties: { fileName: root.accents, subtitle: "1 KB" } },
                { tag: "inbox row sender", component: inboxRow,
                  properties: { fileName: "a.txt", subtitle: root.accents + " • 1 KB" } },
            ]
        }

        // What the item draws over the band above it (a card's shadow does, by design).
        function bandOf(component, properties) {
            const item = createTemporaryObject(component, slot, properties)
            verify(item)
            if (properties.progress)
                tryCompare(findChild(item, "busy"), "opacity", 1) // faded in
            waitForRendering(item)
            const image = grabImage(root)
            item.destroy()
            return image
        }

        function test_a_name_stays_in_its_box(data) {
            // The same item with a plain name draws the band as it should be.
            const plain = {}
            for (const key in data.properties) {
                const value = data.properties[key]
                plain[key] = typeof value === "string" ? value.replace(root.accents, "a")
                           : typeof value === "object" && value.currentFileName !== undefined
                             ? Object.assign({}, value, { currentFileName: "a" }) : value
            }
            const expected = bandOf(data.component, plain)
            const image = bandOf(data.component, data.properties)
            let drawn = 0
            for (let y = 0; y < root.band; y += 2) {
                for (let x = 0; x < root.width; x += 2) {
                    if (!Qt.colorEqual(image.pixel(x, y), expected.pixel(x, y)))
                        ++drawn
                }
            }
            compare(drawn, 0, "pixels drawn over the neighbours above")
        }
    }
}
