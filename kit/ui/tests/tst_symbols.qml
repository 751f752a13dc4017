import QtQuick
import QtTest
import Orvane.Kit

Rectangle {
    id: root
    width: 64
    height: 64
    color: "#102030"

    OrvaneSymbol {
        id: symbol
        anchors.fill: parent
        color: "#ff8000"
    }

    TestCase {
        name: "Symbols"
        when: windowShown

        // Every name the kit's views pass as a literal has an icon of its own.
        function test_theViewsNamesHaveIcons_data() {
            return ["mic.fill", "mic.circle.fill", "film.stack.fill", "square.and.arrow.up",
                    "door.left.hand.open", "sparkles.rectangle.stack",
                    "sparkles.rectangle.stack.fill", "checkmark.circle.fill", "circle",
                    "checkmark.seal.fill", "lock.circle", "globe", "record.circle.fill",
                    "arrow.up.right.square"].map(name => ({ tag: name, name: name }))
        }
        function test_theViewsNamesHaveIcons(data) {
            symbol.name = data.name
            verify(symbol.known, data.name)
        }

        function test_namesOutsideTheSetGetTheTile_data() {
            return [
                { tag: "a name with no icon", name: "water.waves" },
                { tag: "empty", name: "" },
                { tag: "a path out of the set", name: "../unknown-symbol" },
            ]
        }
        function test_namesOutsideTheSetGetTheTile(data) {
            symbol.name = data.name
            verify(!symbol.known)
            // The tile's sparkle fills the centre.
            waitForRendering(symbol)
            compare(grabImage(symbol).pixel(32, 32), symbol.color)
        }

        // The icon's own colour does not show: what it paints takes the item's colour.
        function test_theIconTakesTheColour() {
            symbol.name = "record.circle.fill"
            symbol.color = "#3050e0"
            waitForRendering(symbol)
            const image = grabImage(symbol)
            compare(image.pixel(32, 32), symbol.color)  // the dot
            compare(image.pixel(32, 6), symbol.color)   // the ring
            compare(image.pixel(32, 19), root.color)     // the gap between them shows what lies below
        }
    }
}
