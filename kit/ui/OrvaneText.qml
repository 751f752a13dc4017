import QtQuick

// Body text in the kit's palette; wraps within the width it is given. Plain, since much of what
// the sheets show comes from outside (titles, codes, served catalog texts), and read out by the
// desktop's accessibility bridge as it stands.
Text {
    color: OrvaneTheme.primaryText
    font.pixelSize: OrvaneTheme.body
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
