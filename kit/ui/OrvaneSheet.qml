import QtQuick
import Orvane.Kit
import QtQuick.Controls
import QtQuick.Layouts

// A modal sheet over the window: rises from the bottom edge at one of the sizes it offers
// ("medium": about half the window's height; "large": nearly all of it), switched by dragging
// its handle up or down (dragging down from the smallest size closes it). Closes with its "Done"
// button or Escape. The content is built afresh each time the sheet opens and dropped when it
// closes; a content that emits dismissRequested() closes the sheet.
Popup {
    id: sheet

    property string title
    property var detents: ["medium", "large"]
    property string detent: detents[0]
    // "trailing" puts "Done" where a confirmation goes, "leading" where a cancellation goes.
    property string doneSide: "trailing"
    property Component content
    readonly property Item contentItemLoaded: loader.item
    property real dragOffset: 0

    readonly property real hostHeight: parent ? parent.height : 680
    readonly property real detentHeight: detent === "large" ? hostHeight - 28 : hostHeight * 0.5

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    width: parent ? Math.min(parent.width - 24, 760) : 640
    height: Math.max(160, Math.min(hostHeight - 8, detentHeight - dragOffset))
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: hostHeight - height

    Behavior on height {
        enabled: !handleArea.pressed
        NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
    }

    onAboutToShow: {
        detent = detents[0]
        dragOffset = 0
    }

    function setDetent(name) {
        if (detents.indexOf(name) >= 0)
            detent = name
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    // A short fade instead of the style's dialog grow-and-fade (220 ms). Qt Quick steps
    // animations by one display refresh per frame drawn, so where frames take longer than a
    // refresh (a software renderer) a fade lasts its number of refreshes in frames: three here,
    // and the sheet is at rest, and counts as opened, within a few frames of the click.
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 50 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 50 }
    }

    background: Rectangle {
        color: OrvaneTheme.sheetBackground
        radius: 14
        border.color: Qt.rgba(1, 1, 1, 0.08)
        // Square off the bottom corners, which meet the window's edge.
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: parent.radius
            color: parent.color
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        // The grabber: drag up for the large size, down for the medium one or to close.
        Item {
            id: handle
            Layout.fillWidth: true
            Layout.preferredHeight: 18
            Accessible.role: Accessible.Button
            Accessible.name: sheet.detent === "large" ? "Shrink sheet" : "Expand sheet"
            Accessible.onPressAction: sheet.setDetent(sheet.detent === "large" ? "medium" : "large")

            Rectangle {
                anchors.centerIn: parent
                width: 38
                height: 5
                radius: 2.5
                color: Qt.rgba(1, 1, 1, sheet.detents.length > 1 || handleArea.pressed ? 0.35 : 0.18)
            }
            MouseArea {
                id: handleArea
                anchors.fill: parent
                anchors.topMargin: -6
                anchors.bottomMargin: -10
                cursorShape: Qt.SizeVerCursor
                property real pressY: 0
                onPressed: (mouse) => { pressY = mapToItem(null, 0, mouse.y).y }
                onPositionChanged: (mouse) => {
                    sheet.dragOffset = mapToItem(null, 0, mouse.y).y - pressY
                }
                onReleased: {
                    const moved = sheet.dragOffset
                    sheet.dragOffset = 0
                    if (moved < -40) {
                        sheet.setDetent("large")
                    } else if (moved > 40) {
                        if (sheet.detent === "large" && sheet.detents.indexOf("medium") >= 0)
                            sheet.setDetent("medium")
                        else
                            sheet.close()
                    }
                }
            }
        }

        // Navigation bar: the title in the middle, "Done" on its side.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            OrvaneText {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 2 * (doneButton.width + 24))
                text: sheet.title
                font.pixelSize: OrvaneTheme.headline
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                wrapMode: Text.NoWrap
                Accessible.role: Accessible.Heading
            }
            OrvaneKitButton {
                id: doneButton
                objectName: "doneButton"
                kind: "plain"
                text: "Done"
                fontSize: OrvaneTheme.headline
                bold: sheet.doneSide === "trailing"
                anchors.verticalCenter: parent.verticalCenter
                x: sheet.doneSide === "trailing" ? parent.width - width - 12 : 12
                onClicked: sheet.close()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: OrvaneTheme.separator
        }

        Loader {
            id: loader
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: sheet.visible
            sourceComponent: sheet.content
        }
        Connections {
            target: loader.item
            ignoreUnknownSignals: true
            function onDismissRequested() { sheet.close() }
        }
    }
}
