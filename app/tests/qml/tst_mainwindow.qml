import QtQuick
import QtTest
import Orvane.Kit
import Tarvel
import TarvelTest

// The main window's controls and keys, driving the real shared store.
TestCase {
    id: testCase
    name: "MainWindow"
    when: windowShown
    width: 1000
    height: 700

    Component {
        id: rootViewComponent
        TarvelRootView { width: 1000; height: 700 }
    }

    property var view

    // One stage for all the cases, as in the application, where a stage lives as long as its
    // window.
    function initTestCase() {
        view = rootViewComponent.createObject(testCase.parent)  // the test case item is invisible
        // The hub sheet's catalog fetch stays on this machine: nothing listens there, so the
        // sheet shows the built-in catalog.
        OrvaneLiveOps.endpoint = "http://127.0.0.1:9/api/liveops-catalog.json"
    }
    function cleanupTestCase() {
        view.visible = false
    }

    function init() {
        TarvelStore.selectCueAt(0)
        TarvelStore.subStackPairs = 2
        TarvelStore.bpm = 128
        TarvelStore.hazeDensity = 0.68
        TarvelStore.statusBanner = "Main Festival Rig · 116 dB SPL · 128 BPM"
        // Each case starts with the keyboard focus given to the window by the test, not won the
        // way a user wins it: the cases named withFocusGiven prove what the keys do once the
        // window has the focus, not that it gets it. The journeys (app/tests/journeys) drive the
        // real application with X input and prove that.
        view.forceActiveFocus()
        verify(view.activeFocus)
    }

    function named(name) {
        const found = findChild(view, name)
        verify(found, name)
        return found
    }

    function pressKey(key, text) {
        TestDesktop.press(view, key, text, false)
        TestDesktop.release(view, key, text)
        wait(160)  // beyond the router's debounce
    }

    function test_launchState() {
        compare(named("statusBanner").text, "Main Festival Rig · 116 dB SPL · 128 BPM")
        compare(named("liveSyncButton").text, "Mac↔iPad")
        compare(named("peakReading").text, "114 dB")
        compare(named("stackReading").text, "4 Dual-18\"")
        verify(named("cueButton0").active)
        verify(!named("subsButton").active)
        compare(named("tempoReading").text, "128 BPM")
        compare(named("hazeReading").text, "Haze 68%")
        compare(named("tempoSlider").value, 128)
    }

    function test_everyControlAndTextReachesTheAccessibilityBridge() {
        const names = TestDesktop.accessibleNames(view)
        for (const expected of ["Tarvel 3D", "Main Festival Rig · 116 dB SPL · 128 BPM", "Mac↔iPad",
                                "PEAK SPL", "114 dB", "SUB STACKS", "4 Dual-18\"", "Festival",
                                "Golden", "UV Club", "+Subs", "128 BPM", "Tempo", "Haze 68%",
                                "Haze"])
            verify(names.indexOf(expected) >= 0, expected + " in " + JSON.stringify(names))
    }

    function test_withFocusGiven_spaceCyclesTheStacks() {
        const expected = [[6, 118, true], [8, 122, true], [2, 110, false], [4, 114, false]]
        for (const [stacks, peak, subsActive] of expected) {
            pressKey(Qt.Key_Space, " ")
            compare(named("stackReading").text, stacks + " Dual-18\"")
            compare(named("peakReading").text, peak + " dB")
            compare(named("subsButton").active, subsActive)
        }
    }

    function test_withFocusGiven_heldTwoSelectsTheGoldenCueOnce() {
        let cueChanges = 0
        const count = () => ++cueChanges
        TarvelStore.cueChanged.connect(count)
        verify(TestDesktop.press(view, Qt.Key_2, "2", false))
        for (let i = 0; i < 5; ++i)
            verify(!TestDesktop.press(view, Qt.Key_2, "2", true), "a repeat goes on to other handlers")
        TestDesktop.release(view, Qt.Key_2, "2")
        TarvelStore.cueChanged.disconnect(count)
        compare(cueChanges, 1)
        compare(TarvelStore.cueName, "Golden Arena")
        verify(named("cueButton1").active)
        compare(named("statusBanner").text, "Cue Active: Golden Arena · 128 BPM")
    }

    function test_withFocusGiven_otherShortcutsAreHandledAndChangeNothing() {
        for (const [key, text] of [[Qt.Key_4, "4"], [Qt.Key_R, "r"], [Qt.Key_V, "v"],
                                   [Qt.Key_M, "m"], [Qt.Key_T, "t"]]) {
            verify(TestDesktop.press(view, key, text, false), text)
            TestDesktop.release(view, key, text)
        }
        compare(TarvelStore.subStackPairs, 2)
        compare(TarvelStore.cueName, "Electric Festival")
        compare(named("statusBanner").text, "Main Festival Rig · 116 dB SPL · 128 BPM")
        verify(!TestDesktop.press(view, Qt.Key_X, "x", false))
    }

    function test_tempoSliderAtItsTopShows175() {
        const slider = named("tempoSlider")
        mouseClick(slider, slider.width - 2, slider.height / 2)
        compare(TarvelStore.bpm, 175)
        compare(named("tempoReading").text, "175 BPM")
        compare(named("statusBanner").text, "Main Festival Rig · 116 dB SPL · 128 BPM")
    }

    function test_dockButtonsSelectCuesAndSpawn() {
        mouseClick(named("cueButton2"))
        compare(TarvelStore.cueName, "Ultraviolet Club")
        verify(named("cueButton2").active && !named("cueButton0").active)
        mouseClick(named("subsButton"))
        compare(TarvelStore.subStackPairs, 3)
        verify(named("subsButton").active)
    }

    function test_ctrlNOpensASecondWindowOnTheSameRig() {
        const frames = view.sceneView.frameCount
        tryVerify(() => view.sceneView.frameCount > frames + 2, 5000, "the stage renders frames")
        keyClick(Qt.Key_N, Qt.ControlModifier)
        tryCompare(TarvelWindows, "windowCount", 1)
        const second = TarvelWindows.lastWindow
        verify(second)
        const secondStage = second.rootView.sceneView
        tryVerify(() => secondStage.frameCount > 5, 5000, "the second window renders")
        // The oldest stage keeps the clock; the second only follows the shared rig.
        verify(view.sceneView.stepsStore && !secondStage.stepsStore)
        TarvelStore.spawnSubStackPair()
        compare(findChild(second.rootView, "stackReading").text, "6 Dual-18\"")
        second.close()
        tryCompare(TarvelWindows, "windowCount", 0)
    }

    // The rendered stage shows the active cue: its backdrop colour and its beams.
    function test_stageRendersTheActiveCue() {
        TarvelStore.selectCueAt(2)
        const frames = view.sceneView.frameCount
        tryVerify(() => view.sceneView.frameCount > frames + 3, 5000)
        const image = grabImage(view)
        let backdrop = 0, mintBeam = 0, violetBeam = 0
        for (let y = 0; y < image.height; y += 4) {
            for (let x = 0; x < image.width; x += 4) {
                const c = image.pixel(x, y)
                const r = c.r * 255, g = c.g * 255, b = c.b * 255
                // The unlit backdrop: (0.22, 0.08, 0.42).
                if (Math.abs(r - 56) < 12 && Math.abs(g - 20) < 12 && Math.abs(b - 107) < 12)
                    ++backdrop
                // Odd beams (0.12, 0.96, 0.72): green well above red, blue following green.
                if (g > 70 && g > 1.6 * r && b > 0.45 * g)
                    ++mintBeam
                // Even beams (0.58, 0.2, 1.0) add violet over the backdrop.
                if (b > 140 && r > 1.8 * g && b > r)
                    ++violetBeam
            }
        }
        verify(backdrop > 300, "backdrop pixels: " + backdrop)
        verify(mintBeam > 100, "mint beam pixels: " + mintBeam)
        verify(violetBeam > 100, "violet beam pixels: " + violetBeam)
    }

    function test_liveSyncButtonHostsAndPauses() {
        const button = named("liveSyncButton")
        mouseClick(button)
        verify(TarvelStore.bonjourSyncActive)
        // Not hosting is the feature broken (or the test's avahi-daemon missing): a failure.
        verify(TarvelStore.bonjourBridge.isHosting,
               "the live sync is not hosting: " + TarvelStore.bonjourBridge.lastStatus)
        compare(button.text, "Wi-Fi Live")
        verify(/^Bonjour Wi-Fi Live · \d+ B Rig Broadcast$/.test(named("statusBanner").text),
               named("statusBanner").text)
        mouseClick(button)
        verify(!TarvelStore.bonjourSyncActive)
        compare(button.text, "Mac↔iPad")
        compare(named("statusBanner").text, "Local Wi-Fi Hot-Reload Paused")
    }

    function framesPass(count) {
        const frames = view.sceneView.frameCount
        tryVerify(() => view.sceneView.frameCount > frames + count, 20000, "the stage renders")
    }

    function pillSheet(name) {
        return { voice: view.pill.voiceSheet, reel: view.pill.reelSheet,
                 share: view.pill.shareSheet, ecosystem: view.pill.ecosystemSheet,
                 studioPass: view.pill.studioPassSheet }[name]
    }

    // Wherever a click or a sheet left the focus, the rig's keys act: after a pill button opened
    // a sheet and Done or Escape closed it, and after a dock button and a slider were used.
    function test_withFocusGiven_keysActWhereverTheFocusWent() {
        let pairs = TarvelStore.subStackPairs
        const spaceSpawns = (after) => {
            verify(TestDesktop.press(view, Qt.Key_Space, " ", false), "space handled " + after)
            TestDesktop.release(view, Qt.Key_Space, " ")
            pairs = pairs >= 4 ? 1 : pairs + 1
            compare(TarvelStore.subStackPairs, pairs, "space spawns " + after)
            wait(160)  // beyond the router's debounce
        }
        for (const name of ["voice", "reel", "share", "ecosystem", "studioPass"]) {
            for (const close of ["Done", "Escape"]) {
                const sheet = pillSheet(name)
                mouseClick(named("pill:" + name))
                tryCompare(sheet, "opened", true)
                spaceSpawns("while the " + name + " sheet is open")
                if (close === "Done")
                    mouseClick(findChild(sheet.contentItem, "doneButton"))
                else
                    keyClick(Qt.Key_Escape)
                tryCompare(sheet, "visible", false)
                spaceSpawns("after " + close + " closed the " + name + " sheet")
            }
        }
        mouseClick(named("cueButton1"))
        spaceSpawns("after a dock button")
        const slider = named("hazeSlider")
        mouseDrag(slider, slider.width / 2, slider.height / 2, slider.width / 5, 0)
        spaceSpawns("after a slider drag")
        verify(TestDesktop.press(view, Qt.Key_3, "3", false))
        TestDesktop.release(view, Qt.Key_3, "3")
        compare(TarvelStore.cueName, "Ultraviolet Club")
    }

    // What is typed into a sheet's text field is the field's, never the rig's.
    function test_withFocusGiven_typingInTheImportFieldNeverReachesTheRig() {
        const sheet = view.pill.shareSheet
        mouseClick(named("pill:share"))
        tryCompare(sheet, "opened", true)
        // The field is clicked once the sheet stands at its large size, with the field in view.
        sheet.setDetent("large")
        tryCompare(sheet, "height", Math.min(sheet.hostHeight - 8, sheet.detentHeight))
        const field = findChild(sheet.contentItem, "importField")
        mouseClick(field)
        tryVerify(() => field.activeFocus)
        for (const [key, text] of [[Qt.Key_1, "1"], [Qt.Key_Space, " "], [Qt.Key_2, "2"],
                                   [Qt.Key_3, "3"]]) {
            verify(TestDesktop.press(view, key, text, false), "the field takes " + text)
            TestDesktop.release(view, key, text)
        }
        compare(field.text, "1 23")
        compare(TarvelStore.subStackPairs, 2)
        compare(TarvelStore.cueName, "Electric Festival")
        keyClick(Qt.Key_Escape)
        tryCompare(sheet, "visible", false)
        pressKey(Qt.Key_Space, " ")
        compare(TarvelStore.subStackPairs, 3)
    }

    // A double click resets the view only on the stage itself: not on a dock button, not on the
    // glass of a panel.
    function test_onlyADoubleClickOnTheStageResetsTheView() {
        const camera = () => {
            const at = view.sceneView.view3D.camera.scenePosition
            return Qt.vector3d(at.x, at.y, at.z)  // a copy, not a view of the live property
        }
        view.sceneView.resetCamera()
        framesPass(1)
        const home = camera()
        mouseDrag(named("stageInput"), 500, 400, 120, 40)
        framesPass(1)
        verify(!camera().fuzzyEquals(home, 0.01), "the drag orbits the view")
        for (const target of ["cueButton1", "subsButton", "tempoReading", "peakReading"]) {
            mouseDoubleClickSequence(named(target))
            framesPass(1)
            verify(!camera().fuzzyEquals(home, 0.01), "a double click on " + target)
        }
        mouseDoubleClickSequence(named("stageInput"), 500, 400)
        framesPass(1)
        verify(camera().fuzzyEquals(home, 0.01), "a double click on the stage resets the view")
    }

    // The sliders write their steps while dragged, not where the pointer happens to be: whole
    // BPM, haze in exact twentieths (which the dock shows as their whole percent).
    function test_slidersStayOnTheirStepsWhileDragged() {
        for (const [name, read] of [["tempoSlider", () => TarvelStore.bpm],
                                    ["hazeSlider", () => TarvelStore.hazeDensity]]) {
            const slider = named(name)
            const y = slider.height / 2
            mousePress(slider, slider.leftPadding + 2, y)
            let moves = 0
            for (let x = slider.leftPadding + 5; x < slider.width * 0.9; x += 7.3) {
                mouseMove(slider, x, y)
                const value = read()
                if (name === "tempoSlider")
                    compare(value, Math.round(value), "whole BPM while dragged")
                else
                    compare(value, Math.round(value * 20) / 20, "haze steps while dragged")
                ++moves
            }
            mouseRelease(slider, slider.width * 0.9, y)
            verify(moves > 20)
        }
        compare(named("tempoReading").text, TarvelStore.bpm + " BPM")
        compare(named("hazeReading").text,
                "Haze " + 5 * Math.round(TarvelStore.hazeDensity * 20) + "%")
    }

    TextMetrics { id: plainMetrics }

    // Texts from outside (a peer's title in the banner, say) show as the characters they are:
    // markup is neither rendered nor followed. Every text of the window and of every sheet is
    // plain.
    function test_markupFromOutsideShowsAsTyped() {
        const title = "<font size=7>Big</font><img src=\"http://127.0.0.1:9/x.png\"><b>rig</b>"
        TarvelStore.statusBanner = "Synced Stage Rig: " + title
        const banner = named("statusBanner")
        plainMetrics.font = banner.font
        plainMetrics.text = banner.text
        fuzzyCompare(banner.implicitWidth, plainMetrics.advanceWidth, 1)

        const notPlain = []
        const walk = (item, where) => {
            // A text field's placeholder is the kit's own words, drawn by the control's style.
            const placeholder = item.parent && item.parent.placeholderText === item.text
            if (item.textFormat !== undefined && item.elide !== undefined && !placeholder
                    && item.textFormat !== Text.PlainText && item.text !== "")
                notPlain.push(where + ": " + item.text)
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i], where)
        }
        walk(view, "window")
        for (const name of ["voice", "reel", "share", "ecosystem", "studioPass"]) {
            const sheet = pillSheet(name)
            mouseClick(named("pill:" + name))
            tryCompare(sheet, "opened", true)
            walk(sheet.contentItem, name)
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
        }
        compare(notPlain, [])
    }
}
