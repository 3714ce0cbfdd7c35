pragma Singleton
import QtQml

// Code points of the Material Icons font that the devices screens use.
QtObject {
    readonly property int delete_: 0xe872
    readonly property int edit: 0xe3c9
    readonly property int fileCopy: 0xe173
    readonly property int search: 0xe8b6
}
