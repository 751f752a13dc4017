import QtQuick
import Orvane.Kit
import QtQuick.Controls
import QtQuick.Layouts

// The hands-free voice sheet: the director's state from the pill's controller, the microphone
// hint and the domain's quick commands. A quick command runs on the device, reaches the host and
// closes the sheet.
Flickable {
    id: root

    property OrvaneControlPillController controller
    signal dismissRequested()

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 40
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: root.width - 40
        spacing: 18

        AbstractButton {
            id: micButton
            objectName: "micButton"
            Layout.fillWidth: true
            text: "Tap to Speak Hands-Free"
            Accessible.role: Accessible.Button
            Accessible.name: text
            topPadding: 20
            bottomPadding: 20
            onClicked: root.controller.startListening()
            contentItem: ColumnLayout {
                spacing: 10
                OrvaneSymbol {
                    name: "mic.circle.fill"
                    color: OrvaneTheme.cyan
                    Layout.preferredWidth: 64
                    Layout.preferredHeight: 64
                    Layout.alignment: Qt.AlignHCenter
                }
                OrvaneText {
                    text: micButton.text
                    font.pixelSize: OrvaneTheme.headline
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
            }
            background: Rectangle {
                radius: 18
                color: OrvaneTheme.tinted(OrvaneTheme.cyan, micButton.down ? 0.2 : 0.12)
                border.width: micButton.visualFocus ? 2 : 0
                border.color: OrvaneTheme.primaryText
            }
        }

        Rectangle {
            objectName: "transcriptBox"
            visible: root.controller.liveTranscript !== ""
            Layout.fillWidth: true
            implicitHeight: transcript.implicitHeight + 24
            radius: 12
            color: OrvaneTheme.tinted(OrvaneTheme.secondary, 0.12)
            ColumnLayout {
                id: transcript
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 6
                OrvaneText {
                    objectName: "youSaid"
                    text: "You said: \"" + root.controller.liveTranscript + "\""
                    font.pixelSize: OrvaneTheme.subheadline
                    font.weight: Font.DemiBold
                    Layout.fillWidth: true
                }
                OrvaneText {
                    objectName: "reply"
                    visible: root.controller.lastReply !== ""
                    text: root.controller.lastReply
                    color: OrvaneTheme.mint
                    font.pixelSize: OrvaneTheme.caption
                    Layout.fillWidth: true
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            OrvaneText {
                text: "Quick Offline Voice Commands"
                color: OrvaneTheme.secondaryText
                font.pixelSize: OrvaneTheme.caption
                font.bold: true
                Layout.fillWidth: true
            }
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 8
                rowSpacing: 10
                Repeater {
                    model: root.controller.quickCommands
                    AbstractButton {
                        id: command
                        required property string modelData
                        objectName: "quick:" + modelData
                        text: modelData
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.minimumHeight: 36
                        Layout.preferredWidth: 10
                        Layout.minimumWidth: 10
                        topPadding: 10
                        bottomPadding: 10
                        leftPadding: 8
                        rightPadding: 8
                        onClicked: {
                            root.controller.executeQuickCommand(modelData)
                            root.dismissRequested()
                        }
                        contentItem: OrvaneText {
                            text: command.text
                            font.pixelSize: OrvaneTheme.caption
                            font.weight: Font.DemiBold
                            horizontalAlignment: Text.AlignHCenter
                        }
                        background: Rectangle {
                            radius: 12
                            color: OrvaneTheme.tinted(OrvaneTheme.cyan, command.down ? 0.26 : 0.16)
                            border.width: command.visualFocus ? 2 : 0
                            border.color: OrvaneTheme.primaryText
                        }
                    }
                }
            }
        }

        OrvaneText {
            objectName: "statusNote"
            text: root.controller.statusNote
            color: OrvaneTheme.secondaryText
            font.pixelSize: OrvaneTheme.caption2
            Layout.fillWidth: true
        }
    }
}
