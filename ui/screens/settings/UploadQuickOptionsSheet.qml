import QtQuick
import Parcelo.Shell

// The Send tab's quick options (its switches come with the settings issue).
AppSheet {
    title: Texts.tr.text("deviceMenu.quickOptions")
}
