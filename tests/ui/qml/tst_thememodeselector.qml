import QtQuick
import QtQuick.Controls
import QtTest
import Parcelo.Shell
import Parcelo.Screens

// The Theme row: a tap on the row asks for the next mode in the order light, system,
// dark, from dark back to light; a mode button asks for its own mode.
Item {
    id: root
    width: 500
    height: 200

    ThemeModeSelector {
        id: selector
        width: root.width
    }

    SignalSpy {
        id: requested
        target: selector
        signalName: "modeRequested"
    }

    TestCase {
        name: "ThemeModeSelector"
        when: windowShown

        function init() {
            requested.clear()
        }

        function test_row_tap_data() {
            return [
                { tag: "light", current: 0, next: 1 },
                { tag: "system", current: 1, next: 2 },
                { tag: "dark wraps to light", current: 2, next: 0 }
            ]
        }

        function test_row_tap(data) {
            selector.currentIndex = data.current
            // The label's side of the row, away from the buttons at its end.
            mouseClick(selector, 40, selector.height / 2)
            compare(requested.count, 1)
            compare(requested.signalArguments[0][0], data.next)
        }

        function test_button_asks_for_its_mode() {
            selector.currentIndex = 0
            const buttons = []
            const collect = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child instanceof RadioButton)
                        buttons.push(child)
                    collect(child)
                }
            }
            collect(selector)
            compare(buttons.length, 3)
            mouseClick(buttons[2])
            compare(requested.count, 1)
            compare(requested.signalArguments[0][0], 2)
        }
    }
}
