import QtQuick
import Parcelo.Shell

// The welcome page shown again from Settings: over the whole window with a 300 ms fade.
// Finishing it only closes it: "welcome_completed" is not touched. The page takes its
// finish action as `finishAction` (a function) or tells it with a `finished` signal.
PageRoute {
    id: root

    showBar: false
    transitionDuration: 300
    page: Navigator.component("Parcelo.Screens", "WelcomePage")
    pageProperties: ({})

    function finish(): void {
        root.answer(true)
    }

    onPageItemChanged: {
        const item = pageItem
        if (!item)
            return
        if ("finishAction" in item)
            item.finishAction = root.finish
        if (item.finished !== undefined && typeof item.finished.connect === "function")
            item.finished.connect(root.finish)
    }
}
