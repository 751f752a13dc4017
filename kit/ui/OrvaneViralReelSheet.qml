import QtQuick
import Orvane.Kit
import QtQuick.Controls
import QtQuick.Layouts

// The reel sheet: what will be made, the render button (with the frame count while the reel
// renders), then the receipt with its share button; a failure's text under the button.
Flickable {
    id: root

    property string appName
    property string subtitle
    property color accent: OrvaneTheme.cyan
    property var captureSnapshot: null
    readonly property alias model: reel
    signal dismissRequested()

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 40
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    OrvaneViralReelSheetModel {
        id: reel
        appName: root.appName
        subtitle: root.subtitle
    }

    ColumnLayout {
        id: column
        x: 20
        y: 8
        width: root.width - 40
        spacing: 18

        OrvaneSymbol {
            name: "film.stack.fill"
            color: root.accent
            Layout.topMargin: 12
            Layout.preferredWidth: 46
            Layout.preferredHeight: 46
            Layout.alignment: Qt.AlignHCenter
        }
        OrvaneText {
            text: "Export 9:16 Vertical Reel"
            font.pixelSize: OrvaneTheme.title3
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        OrvaneText {
            text: "Renders a crisp 1080×1920 @ 60 fps HEVC video right on your device for TikTok, Instagram Reels, or YouTube Shorts — zero cloud upload."
            color: OrvaneTheme.secondaryText
            font.pixelSize: OrvaneTheme.subheadline
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
        }

        OrvaneKitButton {
            objectName: "renderButton"
            visible: !reel.hasReceipt
            enabled: !reel.isExporting
            busy: reel.isExporting
            tint: root.accent
            symbol: "record.circle.fill"
            text: reel.isExporting ? "Rendering 60 fps HEVC..." : "Render 9:16 Reel Now"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            onClicked: reel.exportNow(typeof root.captureSnapshot === "function"
                                      ? root.captureSnapshot() : undefined)
        }

        ColumnLayout {
            visible: reel.isExporting
            spacing: 6
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            ProgressBar {
                objectName: "renderProgress"
                from: 0
                to: reel.frameCount
                value: reel.framesDone
                Accessible.name: "Rendering progress"
                Layout.fillWidth: true
                background: Rectangle {
                    implicitHeight: 6
                    radius: 3
                    color: OrvaneTheme.tinted(OrvaneTheme.secondary, 0.3)
                }
                contentItem: Item {
                    implicitHeight: 6
                    Rectangle {
                        width: parent.width * (reel.frameCount > 0 ? reel.framesDone / reel.frameCount : 0)
                        height: parent.height
                        radius: 3
                        color: root.accent
                    }
                }
            }
            OrvaneText {
                objectName: "frameCount"
                text: "Frame " + reel.framesDone + " of " + reel.frameCount
                color: OrvaneTheme.secondaryText
                font.pixelSize: OrvaneTheme.caption
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
        }

        Rectangle {
            objectName: "receiptPanel"
            visible: reel.hasReceipt
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            implicitHeight: receipt.implicitHeight + 32
            radius: 16
            color: OrvaneTheme.tinted(OrvaneTheme.secondary, 0.12)
            ColumnLayout {
                id: receipt
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 8
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 6
                    OrvaneSymbol {
                        name: "checkmark.seal.fill"
                        color: OrvaneTheme.mint
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                    }
                    OrvaneText {
                        text: "CLIP READY"
                        color: OrvaneTheme.mint
                        font.pixelSize: OrvaneTheme.headline
                        font.bold: true
                    }
                }
                OrvaneText {
                    objectName: "receiptSummary"
                    text: reel.receiptSummary
                    color: OrvaneTheme.secondaryText
                    font.pixelSize: OrvaneTheme.caption
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                OrvaneKitButton {
                    objectName: "shareVideoButton"
                    text: "Share 9:16 Video"
                    symbol: "square.and.arrow.up"
                    tint: root.accent
                    Layout.fillWidth: true
                    onClicked: reel.shareVideo()
                }
                OrvaneText {
                    visible: reel.shareNote !== ""
                    text: reel.shareNote
                    color: OrvaneTheme.secondaryText
                    font.pixelSize: OrvaneTheme.caption
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
            }
        }

        OrvaneText {
            objectName: "errorText"
            visible: reel.errorText !== ""
            text: reel.errorText
            color: OrvaneTheme.red
            font.pixelSize: OrvaneTheme.caption
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
    }
}
