import QtQuick
import QtTest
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

    function test_spaceCyclesTheStacks() {
        const expected = [[6, 118, true], [8, 122, true], [2, 110, false], [4, 114, false]]
        for (const [stacks, peak, subsActive] of expected) {
            pressKey(Qt.Key_Space, " ")
            compare(named("stackReading").text, stacks + " Dual-18\"")
            compare(named("peakReading").text, peak + " dB")
            compare(named("subsButton").active, subsActive)
        }
    }

    function test_heldTwoSelectsTheGoldenCueOnce() {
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

    function test_otherShortcutsAreHandledAndChangeNothing() {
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
        if (!TarvelStore.bonjourBridge.isHosting)
            skip("no avahi-daemon: " + TarvelStore.bonjourBridge.lastStatus)
        compare(button.text, "Wi-Fi Live")
        verify(/^Bonjour Wi-Fi Live · \d+ B Rig Broadcast$/.test(named("statusBanner").text),
               named("statusBanner").text)
        mouseClick(button)
        verify(!TarvelStore.bonjourSyncActive)
        compare(button.text, "Mac↔iPad")
        compare(named("statusBanner").text, "Local Wi-Fi Hot-Reload Paused")
    }
}
