import QtQuick
import QtTest

// Every view type of the two modules that stands on its own can be made (a type that
// cannot be instantiated fails only when something first uses it). Routes are made by the
// navigator tests.
Item {
    id: root
    width: 800
    height: 600

    TestCase {
        name: "EveryType"
        when: windowShown

        function test_make_data() {
            return [
                "Parcelo.Shell/CountBadge", "Parcelo.Shell/FilledButton",
                "Parcelo.Shell/HelpTooltip", "Parcelo.Shell/IconButton",
                "Parcelo.Shell/MaterialIcon", "Parcelo.Shell/ProgressBar",
                "Parcelo.Shell/ReorderableDeviceList", "Parcelo.Shell/TextButton",
                "Parcelo.Shell/PageBackground", "Parcelo.Shell/PageFrame",
                "Parcelo.Shell/ScrollColumnPage", "Parcelo.Shell/SidePanelBackground",
                "Parcelo.Screens/DropOverlay",
                "Parcelo.Screens/NavigationList", "Parcelo.Screens/BottomNavBar",
                "Parcelo.Screens/CompactAppBar", "Parcelo.Screens/HomeFloatingButton",
                "Parcelo.Screens/SendPage", "Parcelo.Screens/DevicesPage",
                "Parcelo.Screens/OwnDeviceCard", "Parcelo.Screens/DeviceRowButton",
                "Parcelo.Screens/PairingAnswerButton", "Parcelo.Screens/PermissionRow",
                "Parcelo.Screens/InboxPage", "Parcelo.Screens/SettingsPage",
                "Parcelo.Screens/AboutPage", "Parcelo.Screens/WelcomePage",
                "Parcelo.Screens/LicencesPage", "Parcelo.Screens/LicenceTextPage",
                "Parcelo.Screens/NetworkLogPage", "Parcelo.Screens/LogLineView",
                "Parcelo.Screens/SystemInfoRow", "Parcelo.Screens/WelcomeFeatureCard"
            ].map(name => ({ tag: name, module: name.split("/")[0], type: name.split("/")[1] }))
        }

        function test_make(data) {
            const item = Qt.createQmlObject("import " + data.module + "\n" + data.type + " {}",
                                            root, data.tag)
            verify(item !== null, data.tag)
            item.destroy()
        }
    }
}
