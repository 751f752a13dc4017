import QtQuick

// A translucent panel over the stage with a thin white outline.
Rectangle {
    color: StageColors.panel
    border.color: StageColors.outline
    border.width: 0.8
    antialiasing: true
}
