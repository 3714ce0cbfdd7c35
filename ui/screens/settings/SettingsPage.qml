import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The Settings tab, or the Settings page of its own in the compact layout: five titled
// sections whose rows show every user setting and change it at once through the settings,
// restart the server on a new name or port, and open the settings dialogs.
Item {
    id: root

    // Shown as a tab of the wide home layout (false: pushed as a page of its own).
    property bool asTab: true

    readonly property var insets: PageLayout.insets(width, asTab, Texts.rtl)
    readonly property real sideExtra: asTab ? 0 : 16

    Accessible.role: Accessible.Pane
    Accessible.name: Texts.tr.text("settings.title")

    function showWelcomeAgain(): void {
        Navigator.openRoute(root, "Parcelo.Screens", "WelcomeAgainRoute", {})
    }

    function openNetworkLog(): void {
        Navigator.openPage("Parcelo.Screens", "NetworkLogPage", Texts.tr.text("networkLog.title"))
    }

    // Keyboard focus (Tab, a screen reader) moving to a row scrolls it into view.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged(): void {
            const item = root.Window.activeFocusItem
            if (!item)
                return
            let inColumn = false
            for (let p = item; p; p = p.parent) {
                if (p === column) {
                    inColumn = true
                    break
                }
            }
            if (!inColumn)
                return
            const top = item.mapToItem(column, 0, 0).y + column.y
            const bottom = top + item.height
            if (top - 8 < scroller.contentY)
                scroller.contentY = Math.max(0, top - 8)
            else if (bottom + 8 > scroller.contentY + scroller.height)
                scroller.contentY = Math.min(scroller.contentHeight - scroller.height,
                                             bottom + 8 - scroller.height)
        }
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 16 + 8
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            x: root.insets.left + root.sideExtra
            y: 16
            width: root.insets.contentWidth - 2 * root.sideExtra
            spacing: 0

            SettingsSection {
                title: Texts.tr.text("inbox.title")

                SettingsListTile {
                    glyph: Settings.passwordSet ? SettingsIcons.lock : SettingsIcons.lockOpen
                    text: Texts.tr.text("settings.password")
                    value: Settings.passwordSet ? Texts.tr.text("settings.passwordState.set")
                                                     : Texts.tr.text("settings.passwordState.none")
                    onClicked: Settings.editPassword(root)
                }
                SettingsSwitchTile {
                    glyph: SettingsIcons.gridView
                    text: Texts.tr.text("settings.gridView")
                    value: Settings.gridView
                    onChangeRequested: v => Settings.setGridView(v)
                }
                SettingsSwitchTile {
                    glyph: SettingsIcons.image
                    text: Texts.tr.text("settings.showFilePreviews")
                    value: Settings.filePreviews
                    onChangeRequested: v => Settings.setFilePreviews(v)
                }
                SettingsSwitchTile {
                    glyph: SettingsIcons.deleteIcon
                    text: Texts.tr.text("confirm.deleteSavedFiles")
                    value: Settings.deleteSaved
                    onChangeRequested: v => Settings.setDeleteSaved(v)
                }
            }

            SettingsSection {
                title: Texts.tr.text("settings.groups.upload")

                SettingsSwitchTile {
                    glyph: SettingsIcons.fileCopy
                    text: Texts.tr.text("confirm.overwriteExisting")
                    value: Settings.overwriteExisting
                    onChangeRequested: v => Settings.setOverwriteExisting(v)
                }
                SettingsSwitchTile {
                    glyph: SettingsIcons.summarize
                    text: Texts.tr.text("upload.showUploadInfo")
                    value: Settings.uploadInfo
                    onChangeRequested: v => Settings.setUploadInfo(v)
                }
            }

            SettingsSection {
                title: Texts.tr.text("settings.groups.network")

                SettingsListTile {
                    glyph: SettingsIcons.smartphone
                    text: Texts.tr.text("settings.deviceName")
                    value: Settings.deviceName
                    onClicked: Settings.editDeviceName(root)
                }
                SettingsListTile {
                    glyph: SettingsIcons.router
                    text: Texts.tr.text("settings.portAndDiscovery")
                    value: String(Settings.port)
                    onClicked: Settings.editNetwork(root)
                }
                SettingsSwitchTile {
                    glyph: SettingsIcons.visibilityOff
                    text: Texts.tr.text("settings.hideUnpairedDevices")
                    value: Settings.hideUnpaired
                    onChangeRequested: v => Settings.setHideUnpaired(v)
                }
                SettingsSwitchTile {
                    glyph: SettingsIcons.blockIcon
                    text: Texts.tr.text("settings.blockPairingRequests")
                    value: Settings.blockUnpaired
                    onChangeRequested: v => Settings.setBlockUnpaired(v)
                }
                SettingsListTile {
                    glyph: SettingsIcons.receipt
                    text: Texts.tr.text("settings.networkLog")
                    onClicked: root.openNetworkLog()
                }
            }

            SettingsSection {
                title: Texts.tr.text("settings.groups.colorsAndUi")

                SettingsListTile {
                    glyph: SettingsIcons.language
                    text: Texts.tr.text("settings.languageTitle")
                    value: Language.storedName
                    onClicked: Navigator.openRoute(root, "Parcelo.Screens", "LanguageDialog", {})
                }
                ThemeModeSelector {
                    currentIndex: Settings.themeIndex
                    onModeRequested: index => Settings.setThemeIndex(index)
                }
                SettingsListTile {
                    glyph: SettingsIcons.palette
                    text: Texts.tr.text("settings.accentColorTitle")
                    value: [Texts.tr.text("settings.accentColor.dynamic"),
                        Texts.tr.text("settings.accentColor.defaultColor"),
                        Texts.tr.text("settings.accentColor.custom")][Settings.accentKind]
                    onClicked: Settings.editAccentColor(root)
                    trailing: [
                        AccentSwatch {
                            color: Settings.accentSwatch
                        }
                    ]
                }
            }

            SettingsSection {
                title: Texts.tr.text("settings.groups.application")

                SettingsSwitchTile {
                    visible: Settings.desktop
                    glyph: SettingsIcons.powerSettings
                    text: Texts.tr.text("settings.autostart")
                    value: Settings.autostart
                    onChangeRequested: v => Settings.setAutostart(root, v)
                }
                SettingsSwitchTile {
                    visible: Settings.desktop
                    glyph: SettingsIcons.windowIcon
                    text: Texts.tr.text("settings.keepRunning")
                    value: Settings.closeToTray
                    onChangeRequested: v => Settings.setCloseToTray(v)
                }
                SettingsListTile {
                    glyph: SettingsIcons.autoAwesome
                    text: Texts.tr.text("settings.showWelcomeAgain")
                    onClicked: root.showWelcomeAgain()
                }
                SettingsListTile {
                    glyph: SettingsIcons.feedback
                    text: Texts.tr.text("settings.sendFeedback")
                    onClicked: Settings.openContactPage()
                }
                SettingsListTile {
                    glyph: SettingsIcons.home
                    text: Texts.tr.text("settings.homepage")
                    onClicked: Settings.openHomepage()
                }
            }
        }
    }
}
