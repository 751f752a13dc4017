import QtQuick
import Orvane.Kit
import QtQuick.Controls
import QtQuick.Layouts

// The blueprint share sheet: the current scene's share code and room invite, and the import field
// for a friend's code. A successful import is handed on through `imported` and closes the sheet.
Flickable {
    id: root

    property string appID
    property var blueprint
    property color accent: OrvaneTheme.cyan
    readonly property alias model: share
    signal imported(var blueprint)
    signal dismissRequested()

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 36
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    OrvaneBlueprintShareSheetModel {
        id: share
        appID: root.appID
        blueprint: root.blueprint
        onImported: (value) => root.imported(value)
        onCloseRequested: root.dismissRequested()
    }

    ColumnLayout {
        id: column
        x: 18
        y: 18
        width: root.width - 36
        spacing: 22

        OrvaneSheetSection {
            header: "Share This 3D Scene"
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                OrvaneText {
                    objectName: "blueprintTitle"
                    text: share.title
                    font.pixelSize: OrvaneTheme.headline
                    font.weight: Font.DemiBold
                    Layout.fillWidth: true
                }
                OrvaneText {
                    objectName: "compactLine"
                    text: share.compactLine
                    color: OrvaneTheme.secondaryText
                    font.pixelSize: OrvaneTheme.caption
                    Layout.fillWidth: true
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: codeText.contentHeight + 20
                    radius: 10
                    color: OrvaneTheme.tinted(OrvaneTheme.secondary, 0.12)
                    OrvaneText {
                        id: codeText
                        objectName: "shareCode"
                        x: 10
                        y: 10
                        width: parent.width - 20
                        text: share.shareCode
                        font.family: OrvaneTheme.monoFamily
                        font.pixelSize: OrvaneTheme.caption2
                        wrapMode: Text.WrapAnywhere
                    }
                }
            }
            OrvaneKitButton {
                objectName: "shareCodeButton"
                text: "Share Code"
                symbol: "square.and.arrow.up"
                tint: root.accent
                Layout.fillWidth: true
                onClicked: share.shareCodeNow()
            }
            OrvaneText {
                objectName: "codeNote"
                visible: share.codeNote !== ""
                text: share.codeNote
                color: OrvaneTheme.secondaryText
                font.pixelSize: OrvaneTheme.caption
                Layout.fillWidth: true
            }
        }

        OrvaneSheetSection {
            header: "Instant Cloudflare 3s Browser Room Link"
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    OrvaneText {
                        objectName: "roomCode"
                        text: share.roomCode
                        color: OrvaneTheme.cyan
                        font.family: OrvaneTheme.monoFamily
                        font.pixelSize: OrvaneTheme.headline
                        font.bold: true
                        Layout.fillWidth: true
                    }
                    OrvaneText {
                        text: "Share for 3-second Safari preview & cross-device sync"
                        color: OrvaneTheme.secondaryText
                        font.pixelSize: OrvaneTheme.caption2
                        Layout.fillWidth: true
                    }
                }
                OrvaneKitButton {
                    objectName: "inviteButton"
                    text: "Invite"
                    symbol: "globe"
                    kind: "bordered"
                    tint: root.accent
                    fontSize: OrvaneTheme.subheadline
                    onClicked: share.inviteNow()
                }
            }
            OrvaneText {
                objectName: "inviteNote"
                visible: share.inviteNote !== ""
                text: share.inviteNote
                color: OrvaneTheme.secondaryText
                font.pixelSize: OrvaneTheme.caption
                Layout.fillWidth: true
            }
        }

        OrvaneSheetSection {
            header: "Import a Friend's 3D Code"
            TextField {
                id: importField
                objectName: "importField"
                Layout.fillWidth: true
                placeholderText: "Paste OV3D-... share code"
                Accessible.name: placeholderText
                font.family: OrvaneTheme.monoFamily
                font.pixelSize: OrvaneTheme.caption
                color: OrvaneTheme.primaryText
                placeholderTextColor: OrvaneTheme.secondaryText
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                selectByMouse: true
                leftPadding: 10
                rightPadding: 10
                topPadding: 8
                bottomPadding: 8
                text: share.importText
                onTextChanged: share.importText = text
                onAccepted: if (share.canLoad) share.load()
                background: Rectangle {
                    implicitHeight: 36
                    radius: 8
                    color: Qt.rgba(0, 0, 0, 0.35)
                    border.width: importField.activeFocus ? 1.5 : 1
                    border.color: importField.activeFocus ? root.accent : OrvaneTheme.separator
                }
            }
            OrvaneKitButton {
                objectName: "loadButton"
                text: "Load 3D Scene"
                tint: root.accent
                enabled: share.canLoad
                Layout.fillWidth: true
                onClicked: share.load()
            }
            OrvaneText {
                objectName: "statusBanner"
                visible: share.statusBanner !== ""
                text: share.statusBanner
                color: OrvaneTheme.cyan
                font.pixelSize: OrvaneTheme.caption
                font.weight: Font.DemiBold
                Layout.fillWidth: true
            }
        }
    }
}
