import QtQuick
import QtTest

TestHostWindow {
    id: root

    TestCase {
        name: "ControlPill"
        when: windowShown

        function test_buttonsCarryTheirAccessibleLabels() {
            const expected = {
                "voice": "Hands-Free Offline Voice",
                "reel": "Export 9:16 Viral Reel",
                "share": "Share 3D Blueprint or Live Room",
                "ecosystem": "Living Ecosystem Portals & Daily Contracts",
                "studioPass": "Orvane Studio Pass",
            }
            for (const sheet in expected)
                compare(root.find(root.pill, "pill:" + sheet).Accessible.name, expected[sheet])
        }

        function test_appearingRecordsAVisit() {
            verify(root.desktop.visitedApps().indexOf("com.orvane.halvory") >= 0)
        }

        function test_aNewerToastOutlivesTheOlderOnesTimer() {
            const controller = root.pill.controller
            controller.flashToast("First line")
            compare(controller.toastText, "First line")
            wait(2000)
            controller.flashToast("Second line")
            compare(controller.toastText, "Second line")
            // The first toast's timer has run out by now; the second is still due its own time.
            wait(2000)
            compare(controller.toastText, "Second line")
            tryCompare(controller, "toastText", "", 4000)
            tryCompare(root.find(root.pill, "toast"), "visible", false)
        }

        function test_sheetsOfferTheirSizesAndSwitchByTheHandle() {
            mouseClick(root.find(root.pill, "pill:voice"))
            const sheet = root.pill.voiceSheet
            tryCompare(sheet, "opened", true)
            compare(sheet.detent, "medium")
            tryVerify(() => Math.abs(sheet.height - root.height * 0.5) < 1)
            const handle = sheet.contentItem.children[0]
            mouseDrag(handle, handle.width / 2, handle.height / 2, 0, -200)
            compare(sheet.detent, "large")
            tryVerify(() => sheet.height > root.height * 0.9)
            mouseDrag(handle, handle.width / 2, handle.height / 2, 0, 200)
            compare(sheet.detent, "medium")
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)

            mouseClick(root.find(root.pill, "pill:studioPass"))
            tryCompare(root.pill.studioPassSheet, "opened", true)
            compare(root.pill.studioPassSheet.detent, "large")
            keyClick(Qt.Key_Escape)
            tryCompare(root.pill.studioPassSheet, "visible", false)
        }
    }
}
