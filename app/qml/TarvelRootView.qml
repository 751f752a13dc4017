import QtQuick
import QtQuick.Layouts
import QtQuick3D
import Orvane.Kit
import Tarvel

// The live stage under the controls: top bar, readings row, and the dock at the bottom. Key
// presses that reach the view go through the window's key router.
Item {
    id: root
    focus: true

    readonly property alias pill: pill
    readonly property alias sceneView: stage

    TarvelKeyRouter { id: keyRouter }
    // Another window on the same rig.
    Shortcut {
        sequence: StandardKey.New
        onActivated: TarvelWindows.openWindow()
    }
    Keys.onPressed: (event) => { event.accepted = keyRouter.keyDown(event.text, event.isAutoRepeat) }
    Keys.onReleased: (event) => { if (!event.isAutoRepeat) keyRouter.keyUp(event.text) }
    onActiveFocusChanged: if (!activeFocus) keyRouter.focusLost()

    // Declared before its View3D so that it, and the mirror of the stage it keeps in the view,
    // are destroyed first.
    TarvelSceneView {
        id: stage
        view3D: view3d
    }
    View3D {
        id: view3d
        objectName: "stageView"
        anchors.fill: parent
        environment: SceneEnvironment {
            backgroundMode: SceneEnvironment.Color
            clearColor: Qt.rgba(0.03, 0.04, 0.08, 1)
            antialiasingMode: SceneEnvironment.MSAA
            antialiasingQuality: SceneEnvironment.High
        }
        Accessible.name: "Live stage"
        Accessible.role: Accessible.Graphic
    }

    // Left drag orbits, right drag (or shift-drag) pans, the wheel zooms, a double click resets.
    DragHandler {
        id: orbitDrag
        target: null
        acceptedButtons: Qt.LeftButton
        acceptedModifiers: Qt.NoModifier
        property point last
        onActiveChanged: last = centroid.position
        onCentroidChanged: if (active) { stage.orbit(centroid.position.x - last.x, centroid.position.y - last.y); last = centroid.position }
    }
    DragHandler {
        target: null
        acceptedButtons: Qt.RightButton | Qt.LeftButton
        acceptedModifiers: Qt.ShiftModifier
        property point last
        onActiveChanged: last = centroid.position
        onCentroidChanged: if (active) { stage.pan(centroid.position.x - last.x, centroid.position.y - last.y); last = centroid.position }
    }
    DragHandler {
        target: null
        acceptedButtons: Qt.RightButton
        property point last
        onActiveChanged: last = centroid.position
        onCentroidChanged: if (active) { stage.pan(centroid.position.x - last.x, centroid.position.y - last.y); last = centroid.position }
    }
    WheelHandler {
        target: null
        onWheel: (event) => stage.zoom(event.angleDelta.y / 120)
    }
    TapHandler {
        onDoubleTapped: stage.resetCamera()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 10

        TopBar { Layout.fillWidth: true }
        RowLayout {
            id: readingsRow
            Layout.fillWidth: true
            ReadingsBadge { Layout.alignment: Qt.AlignTop }
            Item { Layout.fillWidth: true }
            // The kit's way into its sheets, under the family identity this application uses.
            OrvaneNextControlPill {
                id: pill
                Layout.alignment: Qt.AlignTop
                appID: "halvory"
                domain: "tarvel"
                accent: OrvaneTheme.cyan
                makeBlueprint: function() { return TarvelStore.blueprint() }
                onImportBlueprint: function(blueprint) { TarvelStore.applyBlueprintValue(blueprint) }
                onVoiceCommand: function(command) { TarvelStore.handleVoiceValue(command) }
            }
        }
        Item { Layout.fillHeight: true }
        BottomDock { Layout.fillWidth: true }
    }
}
