import QtQuick
import Parcelo.Shell
import Parcelo.Screens

// The welcome page pushed again ("Show welcome again"): finishing only closes it, the
// stored flag stays as it is. Open it with
//   Navigator.openRoute(caller, "Parcelo.Screens", "WelcomeRoute", {}, null)
PageRoute {
    id: route

    showBar: false
    title: Texts.tr.text("welcome.title")

    WelcomePage {
        anchors.fill: parent
        finishAction: function() { route.close() }
    }
}
