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

        // How long a toast shows: the controller's toastMs.
        readonly property int toastMs: 3400

        // Waits, by the clock and however slowly the event loop runs, until `ms` have passed
        // since `since`.
        function waitUntil(since, ms) {
            tryVerify(() => Date.now() - since >= ms, 60000 + ms)
        }

        function test_aNewerToastOutlivesTheOlderOnesTimer() {
            const controller = root.pill.controller
            // The second toast goes up half way through the first; once the first one's time has
            // run out (its timer fires late, never more than 5 % early), the second must still
            // show. A loaded machine can run past the moments the check needs (the first toast
            // already gone when the second goes up, or the second one's own time over before
            // the look): then the scene is played again, so the check is always made.
            let checked = false
            for (let attempt = 0; attempt < 5 && !checked; ++attempt) {
                controller.flashToast("First line " + attempt)
                const first = Date.now()
                compare(controller.toastText, "First line " + attempt)
                waitUntil(first, toastMs / 2)
                const firstStillUp = controller.toastText === "First line " + attempt
                controller.flashToast("Second line " + attempt)
                const second = Date.now()
                compare(controller.toastText, "Second line " + attempt)
                waitUntil(first, toastMs * 1.1)
                const text = controller.toastText
                if (firstStillUp && Date.now() - second < toastMs * 0.9) {
                    compare(text, "Second line " + attempt,
                            "the first toast's timer took the second one down")
                    checked = true
                }
                tryCompare(controller, "toastText", "", 60000)
            }
            verify(checked, "the machine was too slow to stage the two toasts in five tries")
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
