import QtQuick
import QtQuick.Layouts

// One group of a sheet's form: an optional header line above a rounded card that holds the rows.
ColumnLayout {
    id: section
    property string header
    default property alias rows: card.data
    property int rowSpacing: 10

    spacing: 6
    Layout.fillWidth: true

    OrvaneText {
        visible: section.header !== ""
        text: section.header
        color: OrvaneTheme.secondaryText
        font.pixelSize: OrvaneTheme.caption
        font.weight: Font.DemiBold
        Layout.fillWidth: true
        Layout.leftMargin: 14
    }
    Rectangle {
        color: OrvaneTheme.groupedRow
        radius: 10
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight + 24
        ColumnLayout {
            id: card
            x: 14
            y: 12
            width: parent.width - 28
            spacing: section.rowSpacing
        }
    }
}
