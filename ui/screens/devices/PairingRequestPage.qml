import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The full-screen question "Pair with this device?" for a request that waits on this
// device. No button takes the keyboard focus when the page appears, so a key meant for
// another window cannot answer; the requester's certificate fingerprint is shown for
// comparison with the other screen. Leaving the page in any way declines.
PageRoute {
    id: root

    property PairingRequest request

    readonly property bool compact: Devices.pairingPageCompact(height)
    readonly property real gap: compact ? 8 : 16
    readonly property font buttonFont: compact ? Theme.titleMedium : Theme.titleLarge

    title: ""
    accessibleName: Texts.tr.text("deviceOptions.title")
    transitionDuration: 300

    Flickable {
        id: flick

        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            x: (flick.width - width) / 2
            width: Math.min(500, flick.width)
            height: Math.max(flick.height, implicitHeight)
            spacing: 0

            Label {
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingLarge
                Layout.rightMargin: Theme.spacingLarge
                text: Texts.tr.text("deviceOptions.title")
                font: root.compact ? Theme.titleMedium : Theme.titleLarge
                color: Theme.onSurface
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }

            Item { Layout.fillHeight: true }
            Item { Layout.preferredHeight: root.gap }

            MaterialIcon {
                Layout.alignment: Qt.AlignHCenter
                glyph: root.request ? root.request.glyph : 0
                size: root.compact ? 80 : 140
                color: Theme.onSurface
            }
            Label {
                objectName: "requesterName"
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingLarge
                Layout.rightMargin: Theme.spacingLarge
                text: root.request ? root.request.name : ""
                textFormat: Text.PlainText
                clip: true // a peer text of stacked accents stays inside its own box
                font: root.compact
                      ? Qt.font({ family: Theme.headlineLarge.family, pixelSize: 28,
                                  weight: Theme.headlineLarge.weight })
                      : Theme.headlineLarge
                color: Theme.onSurface
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingLarge
                Layout.rightMargin: Theme.spacingLarge
                text: root.request ? root.request.ip : ""
                textFormat: Text.PlainText
                font: root.compact ? Theme.bodyMedium : Theme.bodyLarge
                color: Theme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
            }
            Label {
                objectName: "requesterFingerprint"
                Layout.fillWidth: true
                Layout.topMargin: root.gap / 2
                Layout.leftMargin: Theme.spacingLarge
                Layout.rightMargin: Theme.spacingLarge
                // Hexadecimal groups read the same in every direction.
                LayoutMirroring.enabled: false
                text: root.request ? root.request.fingerprint : ""
                textFormat: Text.PlainText
                font: Qt.font({ family: "DejaVu Sans Mono", pixelSize: root.compact ? 12 : 13 })
                color: Theme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                Accessible.name: text
            }

            Item { Layout.preferredHeight: root.gap }
            Item { Layout.fillHeight: true }

            TextButton {
                id: advanced
                Layout.alignment: Qt.AlignHCenter
                text: Texts.tr.text("deviceOptions.advanced")
                enabled: root.request && !root.request.answered
                font: root.compact ? Theme.bodyMedium : Theme.bodyLarge
                contentItem: Row {
                    spacing: Theme.spacingSmall
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: Icons.settings
                        size: Theme.iconSizeSmall
                        color: advanced.foregroundColor
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: advanced.text
                        font: advanced.font
                        color: advanced.foregroundColor
                    }
                }
                onClicked: root.request.editOptions()
            }

            Item { Layout.preferredHeight: root.gap }

            PairingAnswerButton {
                Layout.alignment: Qt.AlignHCenter
                compact: root.compact
                text: Texts.tr.text("deviceOptions.approve")
                glyph: Icons.check
                backgroundColor: Theme.approve
                foregroundColor: Theme.onApprove
                font: root.buttonFont
                enabled: root.request && !root.request.answered
                onClicked: root.request.approve()
            }
            Item { Layout.preferredHeight: root.gap }
            PairingAnswerButton {
                Layout.alignment: Qt.AlignHCenter
                compact: root.compact
                text: Texts.tr.text("deviceOptions.decline")
                glyph: Icons.close
                backgroundColor: Theme.decline
                foregroundColor: Theme.onDecline
                font: root.buttonFont
                enabled: root.request && !root.request.answered
                onClicked: root.request.decline()
            }
            Item { Layout.preferredHeight: root.gap }
        }
    }
}
