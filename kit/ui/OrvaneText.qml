import QtQuick

// Body text in the kit's palette; wraps within the width it is given.
Text {
    color: OrvaneTheme.primaryText
    font.pixelSize: OrvaneTheme.body
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
}
