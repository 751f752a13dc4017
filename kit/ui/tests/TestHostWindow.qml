import QtQuick
import Orvane.Kit
import Orvane.Kit.Testing

// A stand-in for the application's main window: a top bar, the readings row with the control
// pill at its right end, a KitTestHost playing the rig store behind the pill's callbacks, and a
// KitTestDesktop catching what the sheets hand to the desktop.
Rectangle {
    id: window

    property alias pill: pill
    property alias host: host
    property alias desktop: desktop

    width: 960
    height: 680
    color: "#0E0F13"

    KitTestHost { id: host }
    KitTestDesktop { id: desktop }

    Rectangle {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 46
        color: "#17181D"
        Text {
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            text: "Tarvel 3D — Electric Festival"
            color: OrvaneTheme.primaryText
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
    }

    Rectangle {
        id: readings
        anchors { left: parent.left; leftMargin: 14; top: topBar.bottom; topMargin: 10 }
        width: readingsText.implicitWidth + 24
        height: 30
        radius: 15
        color: Qt.rgba(0.13, 0.13, 0.15, 0.92)
        Text {
            id: readingsText
            anchors.centerIn: parent
            text: "128 BPM · 1 sub pair · 118 dB peak · 14 fixtures"
            color: OrvaneTheme.secondaryText
            font.pixelSize: 12
        }
    }

    OrvaneNextControlPill {
        id: pill
        anchors { right: parent.right; rightMargin: 14; top: topBar.bottom; topMargin: 10 }
        appID: "halvory"
        domain: "tarvel"
        accent: OrvaneTheme.cyan
        makeBlueprint: function() { return host.blueprint() }
        onImportBlueprint: function(blueprint) { host.applyBlueprintValue(blueprint) }
        onVoiceCommand: function(command) { host.handleVoiceValue(command) }
    }

    // The item called `name` in a sheet's scrolling content, scrolled into view for a click.
    function reveal(content, name) {
        const target = find(content, name)
        if (!target)
            return null
        const top = target.mapToItem(content.contentItem, 0, 0).y
        const maxY = Math.max(0, content.contentHeight - content.height)
        content.contentY = Math.max(0, Math.min(maxY, top - content.height / 2 + target.height / 2))
        return target
    }

    // The item called `name` under `item`, through visual children and control contents.
    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const kids = item.children || []
        let contentSeen = false
        for (let i = 0; i < kids.length; ++i) {
            contentSeen = contentSeen || kids[i] === item.contentItem
            const found = find(kids[i], name)
            if (found)
                return found
        }
        if (item.contentItem && !contentSeen)
            return find(item.contentItem, name)
        return null
    }
}
