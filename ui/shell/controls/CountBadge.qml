import QtQuick
import Parcelo.Shell

// Decorates an icon with a count in its top-end corner: nothing for 0 or less, the count
// for 1 to 99, "99+" above. The badge springs in when it appears and goes at once.
Item {
    id: root

    property int count: 0
    default property alias icon: holder.data

    readonly property string badgeText: Formats.countBadgeText(count)

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        id: badge

        objectName: "badge"
        visible: root.badgeText.length > 0
        height: 16
        width: Math.max(height, label.implicitWidth + 8)
        radius: 16
        color: Theme.error
        // 8 px up and 8 px outward from the icon's top-end corner.
        x: Texts.rtl ? -width + 8 : root.width - 8
        y: -8
        Accessible.ignored: true

        Text {
            id: label
            anchors.centerIn: parent
            text: root.badgeText
            font: Theme.labelSmall
            color: Theme.onError
        }

        transform: Translate {
            id: slide
        }
        // It springs in when the count comes up, not each time the view holding it is shown
        // again (after a dialog that covered it closes).
        readonly property bool shown: root.badgeText.length > 0
        onShownChanged: if (shown) appear.restart()

        ParallelAnimation {
            id: appear
            NumberAnimation {
                target: slide
                property: "x"
                from: badge.width * -0.5 * (Texts.rtl ? -1 : 1)
                to: 0
                duration: 500
                easing.type: Easing.OutElastic
                easing.period: 0.4
            }
            NumberAnimation {
                target: slide
                property: "y"
                from: badge.height * 0.9
                to: 0
                duration: 500
                easing.type: Easing.OutElastic
                easing.period: 0.4
            }
        }
    }
}
