import QtQuick
import QtTest

// Not a check: renders the pill and every sheet at the minimum window size and a large one into
// $ORVANE_UI_SCREENSHOTS, for people to look at. Skipped when the variable is unset.
TestHostWindow {
    id: root

    TestCase {
        name: "Screenshots"
        when: windowShown

        function shoot(name) {
            wait(350)
            grabImage(root).save(root.desktop.screenshotDirectory() + "/" + name + "_" + root.width +
                                 "x" + root.height + ".png")
        }

        function showSheet(button, sheet) {
            mouseClick(root.find(root.pill, "pill:" + button))
            tryCompare(sheet, "opened", true)
            return sheet.contentItemLoaded
        }

        function hide(sheet) {
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
        }

        function everySheet() {
            root.pill.controller.flashToast("Loaded 3D Blueprint: Golden Arena")
            shoot("pill")
            let content = showSheet("voice", root.pill.voiceSheet)
            shoot("voice_medium")
            root.pill.voiceSheet.setDetent("large")
            mouseClick(root.reveal(content, "quick:Drop strobe cue"))
            tryCompare(root.pill.voiceSheet, "visible", false)
            content = showSheet("voice", root.pill.voiceSheet)
            root.pill.voiceSheet.setDetent("large")
            shoot("voice_large_after_command")
            hide(root.pill.voiceSheet)

            content = showSheet("share", root.pill.shareSheet)
            shoot("share_medium")
            root.pill.shareSheet.setDetent("large")
            root.find(content, "importField").text = "OV3D-1234"
            mouseClick(root.reveal(content, "loadButton"))
            mouseClick(root.reveal(content, "shareCodeButton"))
            content.contentY = 0
            shoot("share_large")
            content.contentY = content.contentHeight - content.height
            shoot("share_large_bottom")
            hide(root.pill.shareSheet)

            content = showSheet("ecosystem", root.pill.ecosystemSheet)
            shoot("hub")
            content.contentY = Math.max(0, content.contentHeight - content.height)
            shoot("hub_bottom")
            hide(root.pill.ecosystemSheet)

            content = showSheet("studioPass", root.pill.studioPassSheet)
            shoot("studio_pass")
            content.contentY = Math.max(0, content.contentHeight - content.height)
            shoot("studio_pass_bottom")
            hide(root.pill.studioPassSheet)

            content = showSheet("reel", root.pill.reelSheet)
            shoot("reel_idle")
            root.pill.reelSheet.setDetent("large")
            mouseClick(root.reveal(content, "renderButton"))
            tryVerify(() => content.model.framesDone > 20, 120000)
            shoot("reel_rendering")
            tryCompare(content.model, "hasReceipt", true, 300000)
            mouseClick(root.reveal(content, "shareVideoButton"))
            shoot("reel_receipt")
            hide(root.pill.reelSheet)
        }

        function test_screens() {
            if (root.desktop.screenshotDirectory() === "")
                skip("ORVANE_UI_SCREENSHOTS is not set")
            everySheet()
            root.width = 1600
            root.height = 1000
            wait(300)
            everySheet()
        }
    }
}
