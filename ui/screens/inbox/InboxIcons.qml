pragma Singleton
import QtQml

// The Inbox's own code points of the Material Icons font.
QtObject {
    readonly property int android: 0xe859
    readonly property int audio: 0xe3a1
    readonly property int checkCircle: 0xe86c
    readonly property int computer: 0xe30a
    readonly property int delete_: 0xe872
    readonly property int desktopWindows: 0xe30c
    readonly property int devicesOther: 0xe337
    readonly property int doneAll: 0xe877
    readonly property int file: 0xe24d
    readonly property int image: 0xe3f4
    readonly property int laptopMac: 0xe320
    readonly property int lock: 0xe897
    readonly property int lockOpen: 0xe898
    readonly property int moreVert: 0xe5d4
    readonly property int pdf: 0xe415
    readonly property int phoneIphone: 0xe325
    readonly property int radioUnchecked: 0xe836
    readonly property int save: 0xe161
    readonly property int text: 0xe873
    readonly property int video: 0xe04b

    // By DeviceType (android, ios, mac, windows, linux, unknown, thisDevice).
    function deviceGlyph(type: int): int {
        return [android, phoneIphone, laptopMac, desktopWindows, computer, devicesOther,
                computer][type] ?? devicesOther
    }
    // By FileType (image, video, audio, pdf, text, apk, other).
    function fileGlyph(type: int): int {
        return [image, video, audio, pdf, text, android, file][type] ?? file
    }
}
