import QtQuick

// A translucent panel over the stage with a thin white outline. The panel is not the stage:
// presses on its glass go no further, so they neither orbit nor reset the view.
Rectangle {
    color: StageColors.panel
    border.color: StageColors.outline
    border.width: 0.8
    antialiasing: true

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }
}
