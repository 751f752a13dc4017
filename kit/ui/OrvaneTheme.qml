pragma Singleton
import QtQuick

// The kit's dark palette and type scale. Hosts pass `cyan` as the pill's accent.
QtObject {
    readonly property color cyan: "#64D2FF"
    readonly property color mint: "#66D4CF"
    readonly property color red: "#FF453A"
    readonly property color primaryText: "#F2F2F7"
    readonly property color secondaryText: Qt.rgba(235 / 255, 235 / 255, 245 / 255, 0.62)
    // The neutral grey behind code boxes and panels, used at low opacity.
    readonly property color secondary: "#8E8E93"
    readonly property color sheetBackground: "#1C1C1E"
    readonly property color groupedRow: "#2C2C2E"
    readonly property color separator: Qt.rgba(84 / 255, 84 / 255, 88 / 255, 0.6)

    readonly property int title3: 20
    readonly property int headline: 17
    readonly property int body: 16
    readonly property int subheadline: 15
    readonly property int caption: 12
    readonly property int caption2: 11
    readonly property string monoFamily: "monospace"

    function tinted(base, opacity) {
        return Qt.rgba(base.r, base.g, base.b, opacity)
    }
}
