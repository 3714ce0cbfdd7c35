import QtQuick
import Parcelo.Shell
import Parcelo.Screens

// The shortcuts of the whole window: Ctrl+Q quits; the Select key activates the focused
// control. (Escape is handled by the routes themselves and by the home root.)
Item {
    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: Root.exitApp()
    }
    Shortcut {
        sequence: "Select"
        context: Qt.ApplicationShortcut
        onActivated: Navigator.activateFocusedControl()
    }
}
