import QtQuick
import QtTest
import Parcelo.Shell
import Parcelo.Screens

Item {
    id: root
    width: 300
    height: 100

    ProgressBar {
        id: progress
        width: 200
    }

    TestCase {
        name: "ProgressBar"
        when: windowShown

        function test_fill_data() {
            return [
                { tag: "empty", value: 0, width: 0 },
                { tag: "quarter", value: 0.25, width: 50 },
                { tag: "full", value: 1, width: 200 },
                { tag: "below", value: -1, width: 0 },
                { tag: "above", value: 3, width: 200 }
            ]
        }

        function test_fill(data) {
            progress.value = data.value
            compare(findChild(progress, "bar").width, data.width)
            compare(progress.height, 10)
        }
    }
}
