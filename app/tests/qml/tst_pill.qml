import QtQuick
import QtTest
import Orvane.Kit.Testing
import Tarvel
import TarvelTest

// The kit's control pill in the real main window, over the real shared store. The window is
// given the keyboard focus by the test (hence the name), so the Escape presses that close the
// sheets here prove what the keys do once it has the focus, not that it gets it; the journeys
// (app/tests/journeys) drive the real application with X input and prove that.
TestCase {
    id: testCase
    name: "MainWindowPillWithFocusGiven"
    when: windowShown
    width: 960
    height: 680

    Component {
        id: rootViewComponent
        TarvelRootView { width: 960; height: 680 }
    }
    KitTestDesktop { id: desktop }

    property var view

    function initTestCase() {
        view = rootViewComponent.createObject(testCase.parent)  // the test case item is invisible
        view.forceActiveFocus()
    }
    function cleanupTestCase() {
        view.visible = false
    }

    // The item called `name` under `item`, through visual children and control contents.
    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = find(kids[i], name)
            if (found)
                return found
        }
        return item.contentItem && item.contentItem !== item ? find(item.contentItem, name) : null
    }
    // `find`, scrolled into view in a sheet's scrolling content for a click.
    function reveal(content, name) {
        const target = find(content, name)
        verify(target, name)
        const top = target.mapToItem(content.contentItem, 0, 0).y
        const maxY = Math.max(0, content.contentHeight - content.height)
        content.contentY = Math.max(0, Math.min(maxY, top - content.height / 2 + target.height / 2))
        return target
    }
    function open(button, sheet) {
        mouseClick(find(view.pill, button))
        tryCompare(sheet, "opened", true)
        return sheet.contentItemLoaded
    }
    function close(sheet) {
        keyClick(Qt.Key_Escape)
        tryCompare(sheet, "visible", false)
    }

    function test_theQuickStackCommandSpawnsAPairLikeSpace() {
        const pairs = TarvelStore.subStackPairs
        const sheet = open("pill:voice", view.pill.voiceSheet)
        mouseClick(reveal(sheet, "quick:Add subwoofer stack"))
        compare(TarvelStore.subStackPairs, pairs >= 4 ? 1 : pairs + 1)
        const stacks = 2 * TarvelStore.subStackPairs
        compare(TarvelStore.statusBanner,
                "WYSIWYG Spawned " + stacks + " Dual-18\" Sub Stacks · " +
                (106 + 2 * stacks) + " dB SPL")
        compare(view.pill.controller.toastText,
                "Spawning dual eighteen-inch line-array subwoofer stack on stage.")
        tryCompare(view.pill.voiceSheet, "visible", false)
    }

    function test_openingTheShareSheetSavesTheRigAsStageLatest() {
        TarvelStore.selectCueAt(2)
        const sheet = open("pill:share", view.pill.shareSheet)
        compare(TestDesktop.savedStageLatestTitle(), "Tarvel · Ultraviolet Club")
        compare(find(sheet, "blueprintTitle").text, "Tarvel · Ultraviolet Club")
        close(view.pill.shareSheet)
    }

    function test_importingTheGoldenCodeLoadsItIntoTheRig() {
        TarvelStore.selectCueAt(0)
        let sheet = open("pill:share", view.pill.shareSheet)
        const code = desktop.goldenShareCode()

        // A code missing its last character is refused and kept for correction.
        find(sheet, "importField").text = code.substring(0, code.length - 1)
        mouseClick(reveal(sheet, "loadButton"))
        compare(find(sheet, "statusBanner").text, "Invalid or incomplete OV3D share code.")
        verify(view.pill.shareSheet.visible)
        compare(TarvelStore.cueName, "Electric Festival")

        find(sheet, "importField").text = code
        mouseClick(reveal(sheet, "loadButton"))
        compare(TarvelStore.cueName, "Golden Arena")
        compare(TarvelStore.statusBanner, "Synced Stage Rig: Golden Arena")
        compare(findChild(view, "statusBanner").text, "Synced Stage Rig: Golden Arena")
        compare(view.pill.controller.toastText, "Loaded 3D Blueprint: Golden Arena")
        tryCompare(view.pill.shareSheet, "visible", false)
    }
}
