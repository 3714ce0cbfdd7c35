import QtQuick
import QtTest
import Parcelo.Shell
import Parcelo.Screens

Item {
    id: root
    width: 200
    height: 200

    CountBadge {
        id: badge
        x: 80
        y: 80
        width: 24
        height: 24
        MaterialIcon {
            glyph: Icons.inbox
        }
    }

    TestCase {
        name: "CountBadge"
        when: windowShown

        function test_count_data() {
            return [
                { tag: "none", count: 0, text: "", shown: false },
                { tag: "negative", count: -4, text: "", shown: false },
                { tag: "one", count: 1, text: "1", shown: true },
                { tag: "99", count: 99, text: "99", shown: true },
                { tag: "100", count: 100, text: "99+", shown: true },
                { tag: "5000", count: 5000, text: "99+", shown: true }
            ]
        }

        function test_count(data) {
            badge.count = data.count
            compare(badge.badgeText, data.text)
            compare(findChild(badge, "badge").visible, data.shown)
        }

        function test_sitsAboveTheIconsEndCorner() {
            badge.count = 3
            const b = findChild(badge, "badge")
            compare(b.y, -8)
            compare(b.x, badge.width - 8)
        }
    }
}
