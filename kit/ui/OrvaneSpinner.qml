import QtQuick

// A small spinning indicator of eight fading dots.
Item {
    id: spinner
    property color color: OrvaneTheme.primaryText
    implicitWidth: 18
    implicitHeight: 18
    Accessible.ignored: true

    Item {
        id: dial
        anchors.fill: parent
        Repeater {
            model: 8
            Rectangle {
                required property int index
                readonly property real angle: index * Math.PI / 4
                width: spinner.width * 0.2
                height: width
                radius: width / 2
                color: spinner.color
                opacity: 0.25 + 0.75 * index / 7
                x: spinner.width / 2 + Math.cos(angle) * spinner.width * 0.38 - width / 2
                y: spinner.height / 2 + Math.sin(angle) * spinner.height * 0.38 - height / 2
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.visible
        }
    }
}
