import QtQuick
import QtQuick.Controls
import QtTest
import Parcelo.Shell
import Parcelo.Screens

Item {
    id: root
    width: 400
    height: 300

    HelpTooltip {
        id: help
        x: 100
        y: 40
        text: "Parcelo uses this TCP port to receive incoming requests."
    }

    TestCase {
        name: "HelpTooltip"
        when: windowShown

        function tip() {
            for (let i = 0; i < help.data.length; ++i) {
                if (help.data[i] instanceof ToolTip)
                    return help.data[i]
            }
            return null
        }

        function test_aClickShowsTheTextBelowAndASecondHidesIt() {
            verify(!tip().visible)
            mouseClick(help)
            tryCompare(tip(), "visible", true)
            compare(tip().y, 30)
            verify(tip().contentItem.width <= 300)
            compare(help.Accessible.name, help.text)
            mouseClick(help)
            tryCompare(tip(), "visible", false)
        }
    }
}
