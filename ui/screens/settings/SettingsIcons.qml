pragma Singleton
import QtQml

// Code points of the Material Icons font used by the Settings page and its dialogs.
QtObject {
    readonly property int autoAwesome: 0xe65f
    readonly property int blockIcon: 0xe14b
    readonly property int brightnessAuto: 0xe1ab
    readonly property int brightnessMedium: 0xe1ae
    readonly property int checkBox: 0xe834
    readonly property int checkBoxBlank: 0xe835
    readonly property int clear: 0xe14c
    readonly property int contentCopy: 0xe14d
    readonly property int darkMode: 0xe51c
    readonly property int deleteIcon: 0xe872
    readonly property int edit: 0xe3c9
    readonly property int feedback: 0xe87f
    readonly property int fileCopy: 0xe173
    readonly property int gridView: 0xe9b0
    readonly property int home: 0xe88a
    readonly property int image: 0xe3f4
    readonly property int info: 0xe88e
    readonly property int infoOutline: 0xe88f
    readonly property int language: 0xe894
    readonly property int lightMode: 0xe518
    readonly property int lock: 0xe897
    readonly property int lockOpen: 0xe898
    readonly property int palette: 0xe40a
    readonly property int powerSettings: 0xe8ac
    readonly property int receipt: 0xe8b0
    readonly property int router: 0xe328
    readonly property int smartphone: 0xe32c
    readonly property int summarize: 0xe8ee
    readonly property int visibilityOff: 0xe8f5
    readonly property int windowIcon: 0xe8c6
}
