import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl

// A dock button: icon over title, black on cyan when active, white on a faint fill otherwise.
AbstractButton {
    id: control
    property string title
    property url iconSource
    property bool active: false

    text: title
    focusPolicy: Qt.NoFocus
    Accessible.name: title
    Accessible.role: Accessible.Button
    implicitHeight: column.implicitHeight + 14

    background: Rectangle {
        radius: 12
        antialiasing: true
        color: control.active ? StageColors.cyan
                              : Qt.rgba(1, 1, 1, control.down ? 0.24 : control.hovered ? 0.19 : 0.14)
    }
    contentItem: Item {
        Column {
            id: column
            anchors.centerIn: parent
            spacing: 3
            IconImage {
                anchors.horizontalCenter: parent.horizontalCenter
                source: control.iconSource
                sourceSize: Qt.size(15, 15)
                color: control.active ? "black" : "white"
            }
            StageText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: control.title
                font.pixelSize: 10
                font.weight: Font.DemiBold
                color: control.active ? "black" : "white"
                elide: Text.ElideRight
            }
        }
    }
}
