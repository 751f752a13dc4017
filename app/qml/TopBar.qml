import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Tarvel

// Title and status banner on the left, the DMX input and live-sync switches on the right. When
// DMX input needs the user (olad not running, nothing patched), a line under the banner says what
// to do.
GlassPanel {
    id: bar
    radius: 16
    implicitHeight: row.implicitHeight + 20

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 10

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            StageText {
                text: "Tarvel 3D"
                color: "white"
                font.pixelSize: 19
                font.bold: true
            }
            StageText {
                objectName: "statusBanner"
                text: TarvelStore.statusBanner
                color: StageColors.cyan
                font.pixelSize: 11
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            StageText {
                objectName: "dmxHint"
                visible: text !== ""
                text: TarvelDmxInput.hint
                color: "white"
                opacity: 0.8
                font.pixelSize: 11
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Accessible.name: text
            }
        }

        AbstractButton {
            id: dmxButton
            objectName: "dmxButton"
            readonly property bool on: TarvelDmxInput.enabled
            readonly property bool live: TarvelDmxInput.live
            text: TarvelDmxInput.controlText
            focusPolicy: Qt.NoFocus
            Accessible.name: text
            Accessible.description: on ? "Switch DMX input off" : "Switch DMX input on"
            Accessible.role: Accessible.Button
            implicitWidth: dmxRow.implicitWidth + 20
            implicitHeight: dmxRow.implicitHeight + 12
            onClicked: TarvelDmxInput.toggle()
            background: Rectangle {
                radius: height / 2
                antialiasing: true
                color: dmxButton.live ? StageColors.cyan
                     : Qt.rgba(1, 1, 1, dmxButton.on ? 0.3 : dmxButton.down ? 0.25 : 0.15)
            }
            contentItem: Item {
                Row {
                    id: dmxRow
                    anchors.centerIn: parent
                    spacing: 5
                    IconImage {
                        anchors.verticalCenter: parent.verticalCenter
                        source: "icons/bolt.fill.svg"
                        sourceSize: Qt.size(14, 14)
                        color: dmxButton.live ? "black" : "white"
                    }
                    StageText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: dmxButton.text
                        font.pixelSize: 12
                        font.bold: true
                        color: dmxButton.live ? "black" : "white"
                    }
                }
            }
        }

        AbstractButton {
            id: syncButton
            objectName: "liveSyncButton"
            readonly property bool live: TarvelStore.bonjourSyncActive
            text: live ? "Wi-Fi Live" : "Mac↔iPad"
            focusPolicy: Qt.NoFocus
            Accessible.name: text
            Accessible.role: Accessible.Button
            implicitWidth: syncRow.implicitWidth + 20
            implicitHeight: syncRow.implicitHeight + 12
            onClicked: TarvelStore.toggleBonjourSync()
            background: Rectangle {
                radius: height / 2
                antialiasing: true
                color: syncButton.live ? StageColors.cyan : Qt.rgba(1, 1, 1, syncButton.down ? 0.25 : 0.15)
            }
            contentItem: Item {
                Row {
                    id: syncRow
                    anchors.centerIn: parent
                    spacing: 5
                    IconImage {
                        anchors.verticalCenter: parent.verticalCenter
                        source: "icons/dot.radiowaves.left.and.right.svg"
                        sourceSize: Qt.size(14, 14)
                        color: syncButton.live ? "black" : "white"
                    }
                    StageText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: syncButton.text
                        font.pixelSize: 12
                        font.bold: true
                        color: syncButton.live ? "black" : "white"
                    }
                }
            }
        }
    }
}
