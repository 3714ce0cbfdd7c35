import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The onboarding: title, subtitle, a carousel of three feature cards with a page
// indicator, the language selector, close, and "Next" / "Get started". Laid over the home
// screen until the user has finished it once (the default action stores that); pushed
// again from the Settings page with an action that only closes it.
FocusScope {
    id: root

    // Runs when the user finishes (Get started or close). It may return a promise-like
    // object with then(); without one the page counts as finished at once.
    property var finishAction: null
    property int currentPage: 0
    property bool finishing: false
    property bool animating: carouselMove.running || pageMove.running
    // Return presses it wherever the focus is on the page (a focused button takes Return
    // first): "Next", then "Get started".
    readonly property Item defaultButton: nextButton

    readonly property var features: [
        { glyph: 0xe2c6, key: "welcome.features.item3" }, // file_upload
        { glyph: 0xe157, key: "welcome.features.item2" }, // link
        { glyph: 0xe156, key: "welcome.features.item1" }  // inbox
    ]
    readonly property var insets: PageLayout.insets(width, false, Texts.rtl)
    readonly property real cardWidth: Welcome.cardWidth(insets.contentWidth)
    readonly property real barHeight: Welcome.bottomBarHeight(buttonMetrics.height)

    function finish(): void {
        if (finishing)
            return
        finishing = true
        if (finishAction) {
            const result = finishAction()
            if (result && typeof result.then === "function")
                result.then(() => root.finishing = false, () => root.finishing = false)
            else
                finishing = false
        } else {
            // The overlay: stored as done, the home root fades the page out. A failed
            // write leaves it on screen, so the buttons come back after a while.
            Root.markWelcomeCompleted()
            finishGuard.restart()
        }
    }

    function goToPage(target: int, scrollPage: bool): void {
        const page = Welcome.moveTarget(currentPage, target, animating)
        if (page < 0)
            return
        carouselMove.from = carousel.contentX
        carouselMove.to = carousel.xForPage(page)
        carouselMove.restart()
        if (scrollPage && outer.contentHeight - outer.height - outer.contentY > 1) {
            pageMove.from = outer.contentY
            pageMove.to = outer.contentHeight - outer.height
            pageMove.restart()
        }
        currentPage = page
    }

    objectName: "welcomePage"
    focus: true
    LayoutMirroring.enabled: Texts.rtl
    LayoutMirroring.childrenInherit: true
    Accessible.role: Accessible.Pane
    Accessible.name: Texts.tr.text("welcome.title")

    Timer {
        id: finishGuard
        interval: 3000
        onTriggered: root.finishing = false
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    PageBackground {
        anchors.fill: parent
    }

    // Whatever is below takes no input while the page covers it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    TextMetrics {
        id: buttonMetrics
        font: WelcomeFonts.buttonLabel
        text: "Hg"
    }

    // The top bar: the language selector as its title, the close button at the end.
    Item {
        id: topBar

        anchors.left: parent.left
        anchors.right: parent.right
        height: 64

        LanguageSelector {
            id: languageSelector

            anchors.left: parent.left
            anchors.leftMargin: Theme.spacingLarge
            anchors.verticalCenter: parent.verticalCenter
            // Room for the close button at the other end.
            width: Math.min(implicitWidth, Math.max(0, root.width - 16 - 4 - 48 - 8))
        }
        IconButton {
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacingXSmall
            anchors.verticalCenter: parent.verticalCenter
            glyph: Icons.close
            tooltip: Texts.tr.text("common.close")
            enabled: !root.finishing
            onClicked: root.finish()
        }
    }

    Flickable {
        id: outer

        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            width: outer.width
            height: outer.contentHeight
            spacing: 0

            Item { Layout.fillHeight: true; Layout.minimumHeight: 8 }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: root.insets.left + 24
                Layout.rightMargin: root.insets.right + 24
                Layout.bottomMargin: Theme.spacingSmall
                text: Texts.tr.text("welcome.title")
                font: WelcomeFonts.title
                lineHeightMode: Text.FixedHeight
                lineHeight: 44
                color: Theme.onSurface
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: root.insets.left + 24
                Layout.rightMargin: root.insets.right + 24
                text: Texts.tr.text("welcome.subtitle")
                font: Theme.bodyLarge
                // Lines 1.45 times the font size apart.
                lineHeightMode: Text.FixedHeight
                lineHeight: Theme.bodyLarge.pixelSize * 1.45
                color: Theme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { Layout.fillHeight: true; Layout.minimumHeight: 8 }

            // The carousel: the current card centred, its neighbours beside it.
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: cardMeasure.carouselHeight

                ListView {
                    id: carousel

                    readonly property real sideMargin: (width - root.cardWidth) / 2

                    // The scroll position that centres a card (the cards run from the
                    // right in right-to-left layouts).
                    function xForPage(page: int): real {
                        const item = itemAtIndex(page)
                        const x = item ? item.x
                                       : (Texts.rtl ? -(page + 1) * root.cardWidth
                                                    : page * root.cardWidth)
                        return x - sideMargin
                    }
                    function nearestPage(): int {
                        const page = indexAt(contentX + width / 2, height / 2)
                        return page < 0 ? root.currentPage : page
                    }

                    anchors.fill: parent
                    orientation: ListView.Horizontal
                    leftMargin: sideMargin
                    rightMargin: sideMargin
                    cacheBuffer: 2000
                    boundsBehavior: Flickable.StopAtBounds
                    flickableDirection: Flickable.HorizontalFlick
                    model: root.features
                    delegate: WelcomeFeatureCard {
                        required property var modelData
                        required property int index

                        width: root.cardWidth
                        height: carousel.height
                        glyph: modelData.glyph
                        title: Texts.tr.text(modelData.key + ".title")
                        text: Texts.tr.text(modelData.key + ".text")
                    }
                    Accessible.role: Accessible.List
                    Accessible.name: Texts.tr.text("welcome.title")

                    // A swipe turns one card; a slow drag settles on the nearest card.
                    onFlickStarted: {
                        const forward = Texts.rtl ? horizontalVelocity < 0 : horizontalVelocity > 0
                        cancelFlick()
                        root.goToPage(root.currentPage + (forward ? 1 : -1), false)
                    }
                    onMovementEnded: {
                        if (root.animating)
                            return
                        const page = nearestPage()
                        carouselMove.from = contentX
                        carouselMove.to = xForPage(page)
                        carouselMove.restart()
                        root.currentPage = page
                    }
                    onWidthChanged: settle.restart()
                    onCountChanged: settle.restart()

                    // After a resize the current card is centred again.
                    Timer {
                        id: settle
                        interval: 0
                        onTriggered: if (!root.animating) carousel.contentX = carousel.xForPage(root.currentPage)
                    }

                    NumberAnimation {
                        id: carouselMove
                        target: carousel
                        property: "contentX"
                        duration: 700
                        easing.type: Easing.Bezier
                        easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0]
                    }
                }

                // The wheel over the carousel turns the cards; during a turn it is swallowed.
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.NoButton
                    onWheel: wheel => {
                        const target = Welcome.wheelTarget(root.currentPage,
                                                           -wheel.angleDelta.x, -wheel.angleDelta.y)
                        wheel.accepted = target >= 0 || root.animating
                        if (target >= 0)
                            root.goToPage(target, false)
                    }
                }
            }

            // The page indicator.
            Row {
                Layout.alignment: Qt.AlignHCenter
                // Read once the cards have settled.
                Accessible.role: Accessible.Indicator
                Accessible.name: root.animating ? "" : (root.currentPage + 1) + " / 3"
                Repeater {
                    model: 3
                    Item {
                        required property int index
                        width: dot.width + 8
                        height: 8
                        Rectangle {
                            id: dot
                            x: 4
                            height: 8
                            width: index === root.currentPage ? 24 : 8
                            radius: 4
                            color: index === root.currentPage
                                   ? Theme.primary
                                   : Qt.rgba(Theme.onSurfaceVariant.r, Theme.onSurfaceVariant.g,
                                             Theme.onSurfaceVariant.b, 0.28)
                            Behavior on width { NumberAnimation { duration: 250 } }
                            Behavior on color { ColorAnimation { duration: 250 } }
                        }
                    }
                }
            }
            Item { Layout.fillHeight: true; Layout.minimumHeight: 8 }
            // Clear of the bottom bar.
            Item { Layout.preferredHeight: root.barHeight + kBottomGap.value + 8 }
        }

        NumberAnimation {
            id: pageMove
            target: outer
            property: "contentY"
            duration: 700
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0]
        }
    }

    QtObject {
        id: kBottomGap
        readonly property real value: 16
    }

    // Measures each card at the card's text width: the carousel is as high as the tallest.
    Item {
        id: cardMeasure

        readonly property real textWidth: Welcome.cardTextWidth(root.cardWidth)
        property real carouselHeight: {
            let tallest = 0
            for (let i = 0; i < measures.count; ++i) {
                const m = measures.itemAt(i)
                if (m)
                    tallest = Math.max(tallest, Welcome.cardHeight(m.titleHeight, m.textHeight))
            }
            return tallest
        }
        visible: false

        Repeater {
            id: measures
            model: root.features
            Item {
                required property var modelData
                readonly property real titleHeight: titleText.contentHeight
                readonly property real textHeight: bodyText.contentHeight
                Text {
                    id: titleText
                    width: cardMeasure.textWidth
                    text: Texts.tr.text(modelData.key + ".title")
                    font: WelcomeFonts.cardTitle
                    wrapMode: Text.Wrap
                }
                Text {
                    id: bodyText
                    width: cardMeasure.textWidth
                    text: Texts.tr.text(modelData.key + ".text")
                    font: Theme.bodyLarge
                    // Lines 1.45 times the font size apart.
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Theme.bodyLarge.pixelSize * 1.45
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // The bottom bar: over the content, on a backdrop that fades out upwards.
    Item {
        id: bottomBar

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: root.barHeight + kBottomGap.value + 8

        Rectangle {
            id: backdrop
            anchors.fill: parent
            readonly property color backdrop: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b,
                                                      (Theme.dark ? 234 : 243) / 255)
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0) }
                GradientStop { position: 0.5; color: backdrop.backdrop }
                GradientStop { position: 1.0; color: backdrop.backdrop }
            }
        }

        FilledButton {
            id: nextButton

            readonly property bool last: root.currentPage >= 2

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: root.insets.left + 16
            anchors.rightMargin: root.insets.right + 16
            anchors.bottomMargin: kBottomGap.value
            height: root.barHeight
            enabled: !root.finishing
            backgroundColor: Theme.dark ? Theme.primaryContainer : Theme.primary
            foregroundColor: Theme.dark ? Theme.onPrimaryContainer : Theme.onPrimary
            disabledBackgroundColor: Qt.tint(Theme.surface, Qt.rgba(Theme.onSurface.r, Theme.onSurface.g,
                                                                     Theme.onSurface.b, Theme.disabledContainerOpacity))
            text: Texts.tr.text(Welcome.buttonKey(root.currentPage))
            font: WelcomeFonts.buttonLabel
            focus: true
            contentItem: Item {
                implicitHeight: label.implicitHeight
                Text {
                    id: label
                    anchors.fill: parent
                    visible: !root.finishing
                    text: nextButton.text
                    font: nextButton.font
                    color: nextButton.enabled ? nextButton.foregroundColor : Theme.disabledContent
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    Behavior on text {
                        SequentialAnimation {
                            NumberAnimation { target: label; property: "opacity"; to: 0; duration: 125 }
                            PropertyAction {}
                            NumberAnimation { target: label; property: "opacity"; to: 1; duration: 125 }
                        }
                    }
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    padding: 0
                    running: root.finishing
                    visible: root.finishing
                }
            }
            onClicked: last ? root.finish() : root.goToPage(root.currentPage + 1, true)
        }
    }

    Keys.onLeftPressed: goToPage(currentPage + (Texts.rtl ? 1 : -1), false)
    Keys.onRightPressed: goToPage(currentPage + (Texts.rtl ? -1 : 1), false)
}
