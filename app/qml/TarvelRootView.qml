import QtQuick
import QtQuick.Layouts
import QtQuick3D
import Orvane.Kit
import Tarvel

// The live stage under the controls: top bar, readings row, and the dock at the bottom. The
// window's key router hears every key press of the window, wherever the focus is, unless a text
// field is being typed into.
Item {
    id: root
    focus: true

    readonly property alias pill: pill
    readonly property alias sceneView: stage

    TarvelKeyRouter {
        id: keyRouter
        window: root.Window.window
    }
    // Another window on the same rig, and closing this one (the last one ends the application).
    Shortcut {
        sequence: StandardKey.New
        onActivated: TarvelWindows.openWindow()
    }
    Shortcut {
        sequence: StandardKey.Close
        onActivated: root.Window.window.close()
    }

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

    // The pointer on the stage itself: left drag orbits, right drag (or shift-drag) pans, the
    // wheel zooms, a double click resets the view. Items, not pointer handlers, so that what a
    // control above takes (a click on a dock button, a drag of a slider) never reaches the stage:
    // handlers lower down would still see those presses.
    MouseArea {
        id: stageInput
        objectName: "stageInput"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        property point last
        property bool panning: false
        onPressed: (mouse) => {
            last = Qt.point(mouse.x, mouse.y)
            panning = mouse.button === Qt.RightButton || (mouse.modifiers & Qt.ShiftModifier)
        }
        onPositionChanged: (mouse) => {
            const dx = mouse.x - last.x, dy = mouse.y - last.y
            last = Qt.point(mouse.x, mouse.y)
            if (panning)
                stage.pan(dx, dy)
            else
                stage.orbit(dx, dy)
        }
        onWheel: (wheel) => stage.zoom(wheel.angleDelta.y / 120)
        onDoubleClicked: (mouse) => { if (mouse.button === Qt.LeftButton) stage.resetCamera() }
    }

    // Each panel over the stage is drawn into a texture of its own (a layer), drawn again only
    // when something in it changes. The stage under the panels is drawn anew every frame, and so
    // is whatever lies over it: item by item, the panels' text, icons and translucent fills cost
    // the renderer dozens of draws in every one of those frames, against one per panel.
    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 10

        TopBar { Layout.fillWidth: true; layer.enabled: true }
        RowLayout {
            id: readingsRow
            Layout.fillWidth: true
            ReadingsBadge { Layout.alignment: Qt.AlignTop; layer.enabled: true }
            Item { Layout.fillWidth: true }
            // The kit's way into its sheets, under the family identity this application uses.
            OrvaneNextControlPill {
                id: pill
                layer.enabled: true
                Layout.alignment: Qt.AlignTop
                appID: "halvory"
                domain: "tarvel"
                accent: OrvaneTheme.cyan
                makeBlueprint: function() { return TarvelStore.blueprint() }
                onImportBlueprint: function(blueprint) { TarvelStore.applyBlueprintValue(blueprint) }
                onVoiceCommand: function(command) { TarvelStore.handleVoiceValue(command) }
                // The reel shows the user's own rig: the live stage as it renders when the
                // render starts, without the controls over it.
                captureSnapshot: function() { return view3d }
            }
        }
        Item { Layout.fillHeight: true }
        BottomDock { Layout.fillWidth: true; layer.enabled: true }
    }
}
