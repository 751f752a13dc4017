import QtQuick
import Orvane.Kit
import QtQuick.Controls
import QtQuick.Layouts

// The studio pass: how many cross-application finishes are unlocked, every reward with its
// requirement and state, and cards to the family's other applications. Building it records a
// visit; what it shows is fixed for its life.
Flickable {
    id: root

    property string appID
    readonly property alias model: pass
    signal dismissRequested()

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 36
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    OrvaneStudioPassModel {
        id: pass
        appID: root.appID
    }

    ColumnLayout {
        id: column
        x: 18
        y: 18
        width: root.width - 36
        spacing: 22

        OrvaneSheetSection {
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                spacing: 14
                OrvaneSymbol {
                    name: "sparkles.rectangle.stack.fill"
                    color: OrvaneTheme.cyan
                    Layout.preferredWidth: 36
                    Layout.preferredHeight: 36
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    OrvaneText {
                        text: "Orvane Studio Pass"
                        font.pixelSize: OrvaneTheme.headline
                        font.weight: Font.DemiBold
                        Layout.fillWidth: true
                    }
                    OrvaneText {
                        objectName: "unlockedLine"
                        text: pass.unlockedLine
                        color: OrvaneTheme.secondaryText
                        font.pixelSize: OrvaneTheme.caption
                        Layout.fillWidth: true
                    }
                }
            }
        }

        OrvaneSheetSection {
            header: "Unlocked & Available Studio Finishes"
            rowSpacing: 12
            Repeater {
                model: pass.rewards
                RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 12
                    OrvaneSymbol {
                        name: modelData.unlocked ? "checkmark.seal.fill" : "lock.circle"
                        color: modelData.unlocked ? OrvaneTheme.mint : OrvaneTheme.secondaryText
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        OrvaneText {
                            text: modelData.title
                            font.pixelSize: OrvaneTheme.subheadline
                            font.weight: Font.DemiBold
                            Layout.fillWidth: true
                        }
                        OrvaneText {
                            text: modelData.requirement
                            color: OrvaneTheme.secondaryText
                            font.pixelSize: OrvaneTheme.caption
                            Layout.fillWidth: true
                        }
                    }
                    Rectangle {
                        implicitWidth: tag.implicitWidth + 16
                        implicitHeight: tag.implicitHeight + 8
                        radius: height / 2
                        color: OrvaneTheme.tinted(OrvaneTheme.cyan, 0.14)
                        Text {
                            id: tag
                            anchors.centerIn: parent
                            text: modelData.target
                            textFormat: Text.PlainText
                            color: OrvaneTheme.primaryText
                            font.pixelSize: OrvaneTheme.caption2
                            font.weight: Font.Medium
                        }
                    }
                }
            }
        }

        OrvaneSheetSection {
            header: "Explore Sister 3D Studios"
            rowSpacing: 4
            Repeater {
                model: pass.cards
                AbstractButton {
                    id: card
                    required property var modelData
                    objectName: "card:" + modelData.id
                    text: modelData.name
                    Accessible.role: Accessible.Link
                    Accessible.name: text
                    Accessible.description: modelData.perk
                    Layout.fillWidth: true
                    topPadding: 6
                    bottomPadding: 6
                    onClicked: pass.openCard(modelData.url)
                    background: Rectangle {
                        radius: 6
                        color: card.down ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                        border.width: card.visualFocus ? 2 : 0
                        border.color: OrvaneTheme.primaryText
                    }
                    contentItem: RowLayout {
                        spacing: 10
                        OrvaneSymbol {
                            name: card.modelData.icon
                            color: OrvaneTheme.cyan
                            Layout.preferredWidth: 28
                            Layout.preferredHeight: 22
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            OrvaneText {
                                text: card.modelData.name
                                font.pixelSize: OrvaneTheme.subheadline
                                font.weight: Font.DemiBold
                                Layout.fillWidth: true
                            }
                            OrvaneText {
                                text: card.modelData.perk
                                color: OrvaneTheme.secondaryText
                                font.pixelSize: OrvaneTheme.caption
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                        }
                        OrvaneSymbol {
                            name: "arrow.up.right.square"
                            color: OrvaneTheme.secondaryText
                            Layout.preferredWidth: 14
                            Layout.preferredHeight: 14
                        }
                    }
                }
            }
        }
    }
}
