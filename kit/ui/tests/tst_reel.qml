import QtQuick
import QtTest

TestHostWindow {
    id: root

    Component {
        id: pictureComponent
        Rectangle { color: "#7a1fd0" }
    }

    TestCase {
        name: "ReelSheet"
        when: windowShown

        // A host that gives an item (a live 3D view cannot be read back at once) has its next
        // rendered frame made the reel's picture; the sheet counts as rendering meanwhile.
        function test_anItemSnapshotIsPicturedAsItRendersNext() {
            const picture = pictureComponent.createObject(root, { width: 320, height: 180 })
            root.pill.captureSnapshot = function() { return picture }
            mouseClick(root.find(root.pill, "pill:reel"))
            tryCompare(root.pill.reelSheet, "opened", true)
            const sheet = root.pill.reelSheet.contentItemLoaded
            const render = root.reveal(sheet, "renderButton")
            mouseClick(render)
            verify(sheet.model.isExporting, "rendering from the press on")
            verify(!render.enabled)
            tryVerify(() => sheet.model.snapshotSize.width === 320
                            && sheet.model.snapshotSize.height === 180, 20000,
                      "the reel is made over the item's picture")
            tryCompare(sheet.model, "hasReceipt", true, 300000)
            compare(sheet.model.errorText, "")
            keyClick(Qt.Key_Escape)
            tryCompare(root.pill.reelSheet, "visible", false)
            root.pill.captureSnapshot = null
            picture.destroy()
        }

        function test_rendersTheReelWithProgressThenShowsTheReceipt() {
            mouseClick(root.find(root.pill, "pill:reel"))
            tryCompare(root.pill.reelSheet, "opened", true)
            compare(root.pill.reelSheet.title, "Halvory 3D")
            const sheet = root.pill.reelSheet.contentItemLoaded
            const render = root.reveal(sheet, "renderButton")
            compare(render.text, "Render 9:16 Reel Now")

            // Progress as it is reported: a second export started over the first would send it
            // back to the start. And the reels already made, to count the new ones.
            const reelsBefore = root.desktop.temporaryFiles("Orvane_Reel_*")
            const progress = []
            const record = () => progress.push(sheet.model.framesDone)
            sheet.model.progressChanged.connect(record)

            mouseClick(render)
            verify(sheet.model.isExporting)
            verify(!render.enabled)
            compare(render.text, "Rendering 60 fps HEVC...")
            mouseClick(render)  // a second press while rendering starts nothing: checked below
            verify(sheet.model.isExporting)
            verify(root.find(sheet, "renderProgress").visible)
            compare(root.find(sheet, "renderProgress").to, 90)
            tryVerify(() => sheet.model.framesDone > 0, 60000, "frames advance")
            verify(root.find(sheet, "frameCount").text.endsWith(" of 90"))

            const confirm = root.desktop.foleyCursor("uiGlassConfirm")
            tryCompare(sheet.model, "hasReceipt", true, 300000)
            sheet.model.progressChanged.disconnect(record)
            verify(!sheet.model.isExporting, "no second export runs on")
            for (let i = 1; i < progress.length; ++i)
                verify(progress[i] >= progress[i - 1], "progress went back: " + progress)
            compare(progress[progress.length - 1], 90)
            verify(sheet.model.snapshotSize.width === 0, "without a picture: the abstract backdrop")
            verify(root.desktop.foleyCursor("uiGlassConfirm") !== confirm, "finished cue")
            verify(root.find(sheet, "receiptPanel").visible)
            verify(!render.visible)
            verify(root.find(sheet, "receiptSummary").text.startsWith("1080x1920 · 60 fps HEVC · "))
            compare(sheet.model.errorText, "")
            const path = sheet.model.receiptPath
            verify(/Orvane_Reel_[0-9A-F]{8}\.mp4$/.test(path), path)
            verify(root.desktop.fileExists(path))
            const name = path.substring(path.lastIndexOf("/") + 1)
            compare(root.desktop.temporaryFiles("Orvane_Reel_*"), reelsBefore.concat([name]).sort(),
                    "two presses, one reel")

            mouseClick(root.reveal(sheet, "shareVideoButton"))
            compare(root.desktop.clipboardText(), path)
            const opened = root.desktop.openedUrls[root.desktop.openedUrls.length - 1]
            verify(opened.startsWith("file://"), opened)
            verify(path.startsWith(opened.substring("file://".length)), opened)
            verify(root.desktop.fileExists(path), "sharing leaves the file where it is")

            keyClick(Qt.Key_Escape)
            tryCompare(root.pill.reelSheet, "visible", false)
        }
    }
}
