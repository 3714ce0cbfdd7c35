import QtQuick
import Parcelo.Shell

// The page gradient: from the top centre to the bottom centre, turned 15 degrees
// (counter-clockwise in left-to-right text, clockwise in right-to-left text), primary at
// the top, surface at 32 %, secondary at the bottom, the ends held beyond. The gradient's
// rectangle is this item unless `extentWidth`/`extentHeight` and `offsetX` place it (the
// side panel shows the part of the window's gradient that lies under it).
Item {
    id: root

    property real extentWidth: width
    property real extentHeight: height
    // The extent's left edge, relative to this item.
    property real offsetX: 0

    clip: true

    Rectangle {
        id: band

        readonly property real diagonal: Math.ceil(Math.sqrt(root.extentWidth * root.extentWidth
                                                             + root.extentHeight * root.extentHeight))
        // The gradient line is as long as the extent is high; the band is longer, so the
        // stops sit in its middle part and its ends hold the end colours.
        readonly property real span: diagonal > 0 ? root.extentHeight / diagonal : 1
        readonly property real first: (1 - span) / 2

        width: diagonal
        height: diagonal
        x: root.offsetX + (root.extentWidth - diagonal) / 2
        y: (root.extentHeight - diagonal) / 2
        rotation: PageLayout.gradientRotation(Texts.rtl)
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Theme.gradientStart
            }
            GradientStop {
                position: band.first
                color: Theme.gradientStart
            }
            GradientStop {
                position: band.first + PageLayout.gradientMiddleStop * band.span
                color: Theme.gradientMiddle
            }
            GradientStop {
                position: band.first + band.span
                color: Theme.gradientEnd
            }
            GradientStop {
                position: 1
                color: Theme.gradientEnd
            }
        }
    }
}
