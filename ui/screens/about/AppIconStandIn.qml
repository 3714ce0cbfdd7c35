import QtQuick
import Parcelo.Shell
import Parcelo.Screens

// The application icon for the display's pixel ratio (256, 512 or 1024 px asset). Stands
// in for the shared AppIconImage until that one is available.
Image {
    sourceSize.width: 256 * Screen.devicePixelRatio
    fillMode: Image.PreserveAspectFit
    smooth: true
    mipmap: true
    source: "qrc:/assets/img/app_icon-" + About.iconSize(Screen.devicePixelRatio) + ".png"
    Accessible.ignored: true
}
