pragma Singleton
import QtQuick

// The window's colours: the desktop's counterparts of the standard cyan, mint and pink, and the
// translucent panel fill over the stage.
QtObject {
    readonly property color cyan: "#64d2ff"
    readonly property color mint: "#63e6e2"
    readonly property color pink: "#ff375f"
    readonly property color panel: Qt.rgba(0.07, 0.08, 0.13, 0.62)
    readonly property color outline: Qt.rgba(1, 1, 1, 0.16)
    readonly property color window: "#080a17"
}
