import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Parcelo.Shell
import Parcelo.Screens

// The one window of the program: created hidden (start-up shows it), styled from the
// theme, in the current language and its direction, holding the home screen with the
// onboarding over it, the navigator's routes and the snackbar.
ApplicationWindow {
    id: window

    visible: false
    title: Texts.productName
    width: 820
    height: 680
    minimumWidth: 400
    minimumHeight: 500
    color: Theme.surface
    locale: Qt.locale(Texts.localeName)
    font.family: Theme.fontFamily
    font.pixelSize: 14
    // Sentence case everywhere (the Material style would set button labels in capitals).
    font.capitalization: Font.MixedCase

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.primary
    Material.primary: Theme.primary
    Material.background: Theme.surface
    Material.foreground: Theme.onSurface

    onClosing: close => {
        // Closing the window ends the program; the tray decides otherwise once it exists.
        close.accepted = false
        Root.exitApp()
    }

    AppShortcuts {}

    HomeRoot {
        id: homeRoot
        anchors.fill: parent
        focus: true
        // The floating button moves up while a snackbar covers its place.
        snackBarHeight: Navigator.snackBar.shown ? snackBar.implicitHeight : 0
    }

    SnackBarHost {
        id: snackBar
        bottomOffset: homeRoot.compact && Navigator.depth === 0 ? 80 : 0
    }

    FocusRing {
        window: window
    }

    Component.onCompleted: {
        // The tooltip the controls share shows above every dialog, sheet and page.
        homeRoot.ToolTip.toolTip.z = Theme.tooltipZ
        // What every dialog, sheet and page covers while it is open.
        Navigator.baseView = homeRoot
        Root.attachWindow(window)
    }
}
