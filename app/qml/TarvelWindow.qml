import QtQuick
import QtQuick.Window
import Tarvel

// One window of the application; every window shows the same rig.
Window {
    id: window
    width: 1180
    height: 760
    minimumWidth: 960
    minimumHeight: 680
    x: Math.round((Screen.width - width) / 2)
    y: Math.round((Screen.height - height) / 2)
    color: StageColors.window
    title: "Tarvel 3D"
    visible: true

    readonly property alias rootView: rootView

    TarvelRootView {
        id: rootView
        anchors.fill: parent
    }
}
