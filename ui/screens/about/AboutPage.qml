import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The About tab, or its page of its own in the compact layout: the icon, the name, the
// version, the maker, what Parcelo does, and the licences, terms and privacy links.
Item {
    id: root

    // Shown as a tab of the wide home layout (not as a page of its own).
    property bool asTab: true
    readonly property var insets: PageLayout.insets(width, asTab, Texts.rtl)

    objectName: "aboutPage"
    Accessible.role: Accessible.Pane
    Accessible.name: Texts.tr.text("about.title")

    Flickable {
        id: flick

        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 16 + 16
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            x: root.insets.left
            y: 16
            width: root.insets.contentWidth
            spacing: 0

            AppIconImage {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 256
                Layout.preferredHeight: 256
            }
            Item { Layout.preferredHeight: 16 }
            Label {
                Layout.fillWidth: true
                text: Texts.tr.text("appName")
                font: Theme.headlineLarge
                color: Theme.onSurface
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { Layout.preferredHeight: 16 }
            Label {
                objectName: "aboutVersion"
                Layout.fillWidth: true
                visible: About.version.length > 0
                text: Texts.tr.format("about.version", { version: About.version })
                textFormat: Text.PlainText
                font: Theme.bodyLarge
                color: Theme.onSurface
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Label {
                Layout.fillWidth: true
                text: "© " + new Date().getFullYear() + " " + About.companyName
                textFormat: Text.PlainText
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { Layout.preferredHeight: 8 }
            TextButton {
                Layout.alignment: Qt.AlignHCenter
                text: About.websiteLabel
                onClicked: About.openUrl(About.websiteUrl)
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingSmall
                Layout.rightMargin: Theme.spacingSmall
                Layout.topMargin: Theme.spacingLarge
                Layout.bottomMargin: Theme.spacingLarge
                text: Texts.tr.text("about.description")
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
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingSmall
                Layout.rightMargin: Theme.spacingSmall
                Layout.bottomMargin: Theme.spacingXXLarge
                text: Texts.tr.text("about.supportedPlatforms")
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
            // The three links in one centred row, or one under the other when they do not fit.
            Item {
                id: links

                readonly property real rowWidth: licences.implicitWidth + terms.implicitWidth
                                                 + privacy.implicitWidth

                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingSmall
                Layout.rightMargin: Theme.spacingSmall
                Layout.bottomMargin: Theme.spacingSmall
                implicitHeight: grid.implicitHeight

                GridLayout {
                    id: grid

                    anchors.horizontalCenter: parent.horizontalCenter
                    columns: links.rowWidth <= links.width ? 3 : 1
                    columnSpacing: 0
                    rowSpacing: 0

                    TextButton {
                        id: licences
                        Layout.alignment: Qt.AlignHCenter
                        text: Texts.tr.text("about.licenses")
                        onClicked: Navigator.openPage("Parcelo.Screens", "LicencesPage",
                                                      Texts.tr.text("about.licenses"), {})
                    }
                    TextButton {
                        id: terms
                        Layout.alignment: Qt.AlignHCenter
                        text: Texts.tr.text("about.termsOfUse")
                        onClicked: About.openUrl(About.termsUrl)
                    }
                    TextButton {
                        id: privacy
                        Layout.alignment: Qt.AlignHCenter
                        text: Texts.tr.text("about.privacyPolicy")
                        onClicked: About.openUrl(About.privacyUrl)
                    }
                }
            }
        }
    }
}
