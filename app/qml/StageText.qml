import QtQuick

// A line of text that the desktop's accessibility bridge reads out as it stands.
Text {
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
