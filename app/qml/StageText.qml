import QtQuick

// A line of text that the desktop's accessibility bridge reads out as it stands. Always plain:
// the status banner carries titles from peers and pasted codes, and markup in them must show as
// the characters it is, never be rendered (nor fetch the images it names).
Text {
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
