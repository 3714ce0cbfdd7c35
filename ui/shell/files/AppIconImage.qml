import QtQuick
import Parcelo.Shell

// The application icon in a 256 px box, from the asset that suits the display's density.
Item {
    implicitWidth: 256
    implicitHeight: 256

    Image {
        anchors.centerIn: parent
        width: 256
        height: 256
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        source: FilePreviews.appIcon(Screen.devicePixelRatio)
        Accessible.ignored: true
    }
}
