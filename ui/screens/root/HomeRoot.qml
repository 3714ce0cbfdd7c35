import QtQuick
import Parcelo.Shell
import Parcelo.Screens

// The home screen, and over it the onboarding until the user has finished it once; the
// onboarding then fades out in 500 ms. Escape closes the newest dialog, sheet or page
// when nothing in it took the key.
FocusScope {
    id: root

    readonly property bool compact: home.compact
    property alias snackBarHeight: home.snackBarHeight

    LayoutMirroring.enabled: Texts.rtl
    LayoutMirroring.childrenInherit: true

    HomePage {
        id: home
        anchors.fill: parent
        // Under the onboarding nothing of the home screen takes the focus or a key: Tab
        // stays on the onboarding's own controls, and a screen reader is told that the
        // controls it covers cannot be used.
        enabled: !welcome.active
    }
    ReaderCover {
        view: home
        covered: welcome.active
    }

    Loader {
        id: welcome

        property bool fading: false

        objectName: "welcome"
        anchors.fill: parent
        active: Root.showWelcome || fading
        focus: active
        sourceComponent: Navigator.component("Parcelo.Screens", "WelcomePage")

        Connections {
            target: Root
            function onShowWelcomeChanged(): void {
                if (!Root.showWelcome && welcome.active) {
                    welcome.fading = true
                    fadeOut.restart()
                }
            }
        }

        NumberAnimation {
            id: fadeOut
            target: welcome
            property: "opacity"
            from: 1
            to: 0
            duration: 500
            // The ease-in-out cubic curve (0.42, 0, 0.58, 1).
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.42, 0.0, 0.58, 1.0, 1.0, 1.0]
            onFinished: {
                welcome.fading = false
                root.forceActiveFocus()
            }
        }
    }

    Keys.onEscapePressed: event => {
        event.accepted = Navigator.maybePop()
    }
}
