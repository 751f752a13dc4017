import QtQuick
import Orvane.Kit
import QtQuick.Controls
import QtQuick.Layouts

// The ecosystem hub: today's contracts to tick, the season's live-ops drops and the walk-in
// portals. Built afresh on each showing, which recomputes the contracts and refreshes the catalog.
Flickable {
    id: root

    property string appID
    property color accent: OrvaneTheme.cyan
    readonly property alias model: hub
    signal dismissRequested()

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 36
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    OrvaneEcosystemHubModel {
        id: hub
        appID: root.appID
    }

    ColumnLayout {
        id: column
        x: 18
        y: 18
        width: root.width - 36
        spacing: 22

        OrvaneSheetSection {
            objectName: "contractsSection"
            header: hub.contractsHeader
            rowSpacing: 4
            Repeater {
                model: hub.contracts
                AbstractButton {
                    id: contract
                    required property var modelData
                    required property int index
                    objectName: "contract" + index
                    text: modelData.title
                    Layout.fillWidth: true
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: text
                    Accessible.description: modelData.completed ? "Completed" : "Open"
                    topPadding: 6
                    bottomPadding: 6
                    onClicked: hub.toggleContract(index)
                    background: Rectangle {
                        radius: 6
                        color: contract.down ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                        border.width: contract.visualFocus ? 2 : 0
                        border.color: OrvaneTheme.primaryText
                    }
                    contentItem: RowLayout {
                        spacing: 10
                        OrvaneSymbol {
                            objectName: "tick"
                            name: contract.modelData.completed ? "checkmark.circle.fill" : "circle"
                            color: contract.modelData.completed ? OrvaneTheme.mint
                                                                : OrvaneTheme.secondaryText
                            Layout.preferredWidth: 20
                            Layout.preferredHeight: 20
                        }
                        OrvaneText {
                            text: contract.modelData.title
                            font.pixelSize: OrvaneTheme.subheadline
                            Layout.fillWidth: true
                        }
                        OrvaneText {
                            text: contract.modelData.reward
                            color: root.accent
                            font.pixelSize: OrvaneTheme.caption
                            font.bold: true
                            wrapMode: Text.NoWrap
                        }
                    }
                }
            }
        }

        OrvaneSheetSection {
            objectName: "dropsSection"
            header: hub.dropsHeader
            rowSpacing: 12
            Repeater {
                model: hub.drops
                Item {
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: dropText.height
                    Rectangle {
                        id: badgeCapsule
                        anchors { right: parent.right; top: parent.top; topMargin: 2 }
                        width: badge.implicitWidth + 12
                        height: badge.implicitHeight + 4
                        radius: height / 2
                        color: OrvaneTheme.tinted(root.accent, 0.2)
                        Text {
                            id: badge
                            anchors.centerIn: parent
                            text: modelData.badge
                            textFormat: Text.PlainText  // served text: never markup
                            color: root.accent
                            font.pixelSize: 9
                            font.bold: true
                        }
                    }
                    Column {
                        id: dropText
                        anchors { left: parent.left; right: badgeCapsule.left; rightMargin: 8 }
                        spacing: 4
                        OrvaneText {
                            width: parent.width
                            text: modelData.title
                            font.pixelSize: OrvaneTheme.subheadline
                            font.weight: Font.DemiBold
                        }
                        OrvaneText {
                            width: parent.width
                            text: modelData.subtitle
                            color: OrvaneTheme.secondaryText
                            font.pixelSize: OrvaneTheme.caption
                        }
                    }
                }
            }
        }

        OrvaneSheetSection {
            header: "Walk-In Ecosystem Portals"
            rowSpacing: 12
            Repeater {
                model: hub.portals
                Item {
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: Math.max(portalText.height, 24)
                    OrvaneSymbol {
                        id: portalIcon
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        width: 30
                        height: 22
                        name: modelData.icon
                        color: root.accent
                    }
                    OrvaneKitButton {
                        id: openLink
                        objectName: "open:" + modelData.id
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        visible: modelData.url !== ""
                        kind: "plain"
                        text: "Open"
                        Accessible.description: "Open " + modelData.title + " in the browser"
                        tint: root.accent
                        fontSize: OrvaneTheme.caption
                        onClicked: hub.openAddress(modelData.url)
                    }
                    Column {
                        id: portalText
                        anchors { left: portalIcon.right; leftMargin: 12
                                  right: openLink.left; rightMargin: 12
                                  verticalCenter: parent.verticalCenter }
                        spacing: 2
                        OrvaneText {
                            width: parent.width
                            text: modelData.title
                            font.pixelSize: OrvaneTheme.subheadline
                            font.bold: true
                        }
                        OrvaneText {
                            width: parent.width
                            text: modelData.pitch
                            color: OrvaneTheme.secondaryText
                            font.pixelSize: OrvaneTheme.caption
                        }
                    }
                }
            }
        }
    }
}
