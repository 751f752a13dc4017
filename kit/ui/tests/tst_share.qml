import QtQuick
import QtTest

TestHostWindow {
    id: root

    TestCase {
        name: "BlueprintShareSheet"
        when: windowShown

        function openShare() {
            mouseClick(root.find(root.pill, "pill:share"))
            tryCompare(root.pill.shareSheet, "opened", true)
            return root.pill.shareSheet.contentItemLoaded
        }

        function closeShare() {
            keyClick(Qt.Key_Escape)
            tryCompare(root.pill.shareSheet, "visible", false)
        }

        function typeImport(sheet, text) {
            const field = root.find(sheet, "importField")
            field.text = text
            return field
        }

        function test_openingAsksTheHostForItsBlueprintAndShowsItsCode() {
            const calls = root.host.makeBlueprintCalls
            const sheet = openShare()
            compare(root.host.makeBlueprintCalls, calls + 1)
            compare(root.find(sheet, "blueprintTitle").text, "Electric Festival")
            const code = root.find(sheet, "shareCode").text
            verify(code.startsWith("OV3D-"), code)
            verify(root.find(sheet, "compactLine").text.startsWith("Compact "))
            verify(/^HAL-[A-Z2-9]{3}$/.test(root.find(sheet, "roomCode").text))

            mouseClick(root.reveal(sheet, "shareCodeButton"))
            compare(root.desktop.clipboardText(), code)
            compare(root.find(sheet, "codeNote").text, "Share code copied to the clipboard.")
            mouseClick(root.reveal(sheet, "inviteButton"))
            verify(root.desktop.clipboardText().endsWith("/room/" + root.find(sheet, "roomCode").text))
            compare(root.find(sheet, "inviteNote").text, "Room link copied to the clipboard.")
            closeShare()
        }

        function test_loadIsDisabledForBlankText() {
            const sheet = openShare()
            const load = root.find(sheet, "loadButton")
            verify(!load.enabled)
            typeImport(sheet, "  \n\t ")
            verify(!load.enabled)
            typeImport(sheet, " x")
            verify(load.enabled)
            closeShare()
        }

        function test_anIncompleteCodeIsRefusedAndKeptForCorrection() {
            const sheet = openShare()
            const code = root.desktop.goldenShareCode()
            const cut = code.substring(0, code.length - 1)
            const imports = root.host.importCalls
            typeImport(sheet, cut)
            mouseClick(root.reveal(sheet, "loadButton"))
            compare(root.find(sheet, "statusBanner").text, "Invalid or incomplete OV3D share code.")
            verify(root.find(sheet, "statusBanner").visible)
            verify(root.pill.shareSheet.visible)
            compare(root.find(sheet, "importField").text, cut)
            compare(root.host.importCalls, imports)
            closeShare()
        }

        function test_theGoldenCodeReachesTheHostToastsAndCloses() {
            const sheet = openShare()
            typeImport(sheet, "  " + root.desktop.goldenShareCode() + "\n")
            const confirm = root.desktop.foleyCursor("uiGlassConfirm")
            const imports = root.host.importCalls
            mouseClick(root.reveal(sheet, "loadButton"))
            compare(root.host.importCalls, imports + 1)
            compare(root.host.importedTitle, "Golden Arena")
            compare(root.host.importedPreset, "Golden Arena")
            verify(root.desktop.foleyCursor("uiGlassConfirm") !== confirm, "confirmation sound")
            compare(root.pill.controller.toastText, "Loaded 3D Blueprint: Golden Arena")
            tryCompare(root.pill.shareSheet, "visible", false)

            // A new showing starts with an empty field and no result line.
            const again = openShare()
            compare(root.find(again, "importField").text, "")
            verify(!root.find(again, "statusBanner").visible)
            closeShare()
        }

        function test_theDeepLinkLoadsLikeTheBareCode() {
            const sheet = openShare()
            typeImport(sheet, "orvane-3d://blueprint?code=" + root.desktop.goldenShareCode())
            mouseClick(root.reveal(sheet, "loadButton"))
            compare(root.host.importedTitle, "Golden Arena")
            tryCompare(root.pill.shareSheet, "visible", false)
        }
    }
}
