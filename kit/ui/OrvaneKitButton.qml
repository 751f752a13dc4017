import QtQuick
import Orvane.Kit
import QtQuick.Controls
import QtQuick.Layouts

// A labelled button in one of three looks: "prominent" (filled with the tint), "bordered"
// (a light wash of the tint) or "plain" (tinted text only). Its accessible name is its text.
AbstractButton {
    id: button

    property string symbol
    property color tint: OrvaneTheme.cyan
    property string kind: "prominent"
    property int fontSize: OrvaneTheme.headline
    property bool bold: true
    property bool busy: false

    readonly property color inkColor: kind === "prominent" ? "#0A0A0A" : tint

    Accessible.role: Accessible.Button
    Accessible.name: text
    focusPolicy: Qt.StrongFocus
    padding: kind === "plain" ? 4 : 10
    leftPadding: kind === "plain" ? 6 : 16
    rightPadding: leftPadding
    opacity: enabled || busy ? 1 : 0.45

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        RowLayout {
            id: row
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            spacing: 8
            OrvaneSpinner {
                visible: button.busy
                color: button.inkColor
                Layout.preferredWidth: button.fontSize + 2
                Layout.preferredHeight: button.fontSize + 2
            }
            OrvaneSymbol {
                visible: button.symbol !== "" && !button.busy
                name: button.symbol
                color: button.inkColor
                Layout.preferredWidth: button.fontSize + 2
                Layout.preferredHeight: button.fontSize + 2
            }
            Text {
                text: button.text
                textFormat: Text.PlainText
                color: button.inkColor
                font.pixelSize: button.fontSize
                font.bold: button.bold
                elide: Text.ElideRight
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }

    background: Rectangle {
        implicitHeight: button.kind === "plain" ? 0 : 40
        radius: 10
        color: button.kind === "prominent"
               ? (button.down ? Qt.darker(button.tint, 1.2) : button.tint)
               : button.kind === "bordered"
                 ? OrvaneTheme.tinted(button.tint, button.down ? 0.3 : 0.18)
                 : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: OrvaneTheme.primaryText
    }
}
