import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell

// The navigator's snackbar, fixed at the bottom edge of the window: the icon, the text
// (wrapping), then the action or the close icon. A new one replaces the current one at
// once; it slides in, and can be swiped away downwards.
//
// For screen readers each notice is an alert named by its text: the name is set while the
// alert is hidden and kept until it has gone, and a notice that replaces another hides the
// alert and shows it again, so every notice is announced (readers speak an alert as it
// appears), never an empty or stale one.
Popup {
    id: root

    readonly property var bar: Navigator.snackBar
    property real bottomOffset: 0
    // The text of the notice on screen (or of the last one, while it goes).
    property string noticeText
    property int shownSerial: -1

    function follow(): void {
        if (!bar.shown) {
            visible = false
            return
        }
        if (bar.serial === shownSerial)
            return
        panel.visible = false
        noticeText = bar.text
        shownSerial = bar.serial
        panel.visible = true
        visible = true
        slideIn.restart()
    }

    parent: Overlay.overlay
    x: 0
    y: parent ? parent.height - height - bottomOffset : 0
    width: parent ? parent.width : 0
    // Above the home screen and pushed pages, below dialogs and sheets (their scrim covers it).
    z: Navigator.snackBarZ
    modal: false
    focus: false
    padding: 0
    closePolicy: Popup.NoAutoClose
    visible: false
    background: null

    readonly property color barColor: bar.error ? Theme.error : Theme.inverseSurface
    readonly property color textColor: bar.error ? Theme.onError : Theme.onInverseSurface

    contentItem: Rectangle {
        id: panel

        LayoutMirroring.enabled: Texts.rtl
        LayoutMirroring.childrenInherit: true
        implicitHeight: Math.max(Theme.touchTarget, row.implicitHeight + Theme.spacingLarge)
        color: root.barColor
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.noticeText

        transform: Translate {
            id: slide
        }

        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: Theme.spacingLarge
            anchors.rightMargin: Theme.spacingSmall
            spacing: Theme.spacingText

            MaterialIcon {
                glyph: root.bar.error ? Icons.errorOutline : Icons.infoOutline
                color: root.textColor
            }
            Label {
                Layout.fillWidth: true
                text: Texts.paragraph(root.noticeText)
                textFormat: Text.PlainText
                clip: true // a peer text of stacked accents stays inside its own box
                // Follows the layout direction, whatever the text's own direction.
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: root.textColor
            }
            TextButton {
                visible: root.bar.actionLabel.length > 0
                text: root.bar.actionLabel
                foregroundColor: root.bar.error ? Theme.onError : Theme.inversePrimary
                onClicked: root.bar.triggerAction()
            }
            IconButton {
                visible: root.bar.closable
                glyph: Icons.close
                iconColor: root.textColor
                tooltip: Texts.tr.text("common.close")
                onClicked: root.bar.dismiss()
            }
        }

        DragHandler {
            target: null
            xAxis.enabled: false
            onTranslationChanged: slide.y = Math.max(0, translation.y)
            onActiveChanged: {
                if (active)
                    return
                if (slide.y > panel.height / 3)
                    root.bar.dismiss()
                slide.y = 0
            }
        }
    }

    // A new snackbar replaces the old one at once and slides in.
    Connections {
        target: root.bar
        function onChanged(): void {
            root.follow()
        }
    }
    Component.onCompleted: follow()

    NumberAnimation {
        id: slideIn
        target: slide
        property: "y"
        from: panel.height
        to: 0
        duration: 250
        easing.type: Easing.OutCubic
    }
}
