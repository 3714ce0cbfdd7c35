pragma Singleton
import QtQuick
import Parcelo.Shell

// The bold styles of the welcome page (a style's font is replaced whole, never a part).
QtObject {
    // The small display style: 36 px on 44 px lines.
    readonly property font title: Qt.font({ family: Theme.headlineLarge.family,
                                            pixelSize: 36,
                                            weight: Font.Bold })
    readonly property font cardTitle: Qt.font({ family: Theme.headlineSmall.family,
                                                pixelSize: Theme.headlineSmall.pixelSize,
                                                weight: Font.Bold })
    readonly property font buttonLabel: Qt.font({ family: Theme.titleLarge.family,
                                                  pixelSize: Theme.titleLarge.pixelSize > 0
                                                             ? Theme.titleLarge.pixelSize : 22,
                                                  weight: Font.Medium })
}
