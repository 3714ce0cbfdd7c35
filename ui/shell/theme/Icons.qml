pragma Singleton
import QtQml

// Code points of the Material Icons font (fonts-material-design-icons-iconfont) by meaning.
// Keep the list in alphabetical order; a screen may also keep its own code points.
QtObject {
    readonly property int add: 0xe145
    readonly property int arrowBack: 0xe5c4
    readonly property int check: 0xe5ca
    readonly property int close: 0xe5cd
    readonly property int devices: 0xe1b1
    readonly property int error: 0xe000
    readonly property int errorOutline: 0xe001
    readonly property int fileUpload: 0xe2c6
    readonly property int gridView: 0xe9b0
    readonly property int help: 0xe8fd
    readonly property int inbox: 0xe156
    readonly property int info: 0xe88e
    readonly property int infoOutline: 0xe88f
    readonly property int list: 0xe896
    readonly property int menu: 0xe5d2
    readonly property int moveToInbox: 0xe168
    readonly property int settings: 0xe8b8
    readonly property int tune: 0xe429
    readonly property int uploadFile: 0xe9fc
    readonly property int visibility: 0xe8f4
    readonly property int visibilityOff: 0xe8f5
}
