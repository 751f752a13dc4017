import QtQuick
import QtQuick.Layouts
import Tarvel

// Peak sound pressure and the stack count of the rig.
GlassPanel {
    radius: height / 2
    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 16

    component Caption: StageText {
        color: Qt.rgba(1, 1, 1, 0.72)
        font.pixelSize: 9
        font.bold: true
    }
    component Reading: StageText {
        font.pixelSize: 12
        font.bold: true
    }

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 12
        ColumnLayout {
            spacing: 2
            Caption { text: "PEAK SPL" }
            Reading {
                objectName: "peakReading"
                text: (106 + 4 * TarvelStore.subStackPairs) + " dB"
                color: StageColors.mint
            }
        }
        Rectangle {
            implicitWidth: 1
            implicitHeight: 22
            color: Qt.rgba(1, 1, 1, 0.25)
        }
        ColumnLayout {
            spacing: 2
            Caption { text: "SUB STACKS" }
            Reading {
                objectName: "stackReading"
                text: (2 * TarvelStore.subStackPairs) + " Dual-18\""
                color: StageColors.pink
            }
        }
    }
}
