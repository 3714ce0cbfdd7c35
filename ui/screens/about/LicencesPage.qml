import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The components this build is made from and ships with; each opens its licence text.
Item {
    id: root

    objectName: "licencesPage"
    Accessible.role: Accessible.Pane
    Accessible.name: Texts.tr.text("about.licenses")

    ListView {
        id: list

        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: About.components
        topMargin: Theme.spacingSmall
        bottomMargin: Theme.spacingLarge
        ScrollBar.vertical: ScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: Texts.tr.text("about.licenses")

        delegate: ItemDelegate {
            id: row

            required property var modelData
            required property int index

            x: (list.width - width) / 2
            width: Math.min(Theme.scrollColumnMaxWidth, list.width) - 2 * Theme.spacingLarge
            padding: Theme.spacingMedium
            contentItem: ColumnLayout {
                spacing: Theme.spacingXXSmall
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                Text {
                    Layout.fillWidth: true
                    text: row.modelData.name
                    textFormat: Text.PlainText
                    font: Theme.titleMedium
                    color: Theme.onSurface
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    text: row.modelData.role + " · " + row.modelData.licence
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium
                    color: Theme.onSurfaceVariant
                    elide: Text.ElideRight
                }
            }
            Accessible.role: Accessible.Button
            Accessible.name: modelData.name
            Accessible.onPressAction: clicked()
            onClicked: Navigator.openPage("Parcelo.Screens", "LicenceTextPage", modelData.name,
                                          { component: index })
        }
    }
}
