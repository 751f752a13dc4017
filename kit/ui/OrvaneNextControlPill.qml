import QtQuick
import Orvane.Kit
import QtQuick.Controls
import QtQuick.Layouts

// The floating control pill: five round icon buttons that open the kit's sheets (voice, reel,
// share, ecosystem hub, studio pass) and, below them, the toast line. The host gives its identity
// (`appID`, e.g. "halvory"), voice domain (`domain`, e.g. "tarvel"), accent, a function that
// returns the current blueprint (a value the host made with QVariant::fromValue), optionally a
// snapshot function returning a QImage, and handles `importBlueprint` and `voiceCommand`.
ColumnLayout {
    id: pill

    property string appID
    property string domain
    property color accent: OrvaneTheme.cyan
    property var makeBlueprint: null
    property var captureSnapshot: null
    readonly property alias controller: pillController

    signal importBlueprint(var blueprint)
    signal voiceCommand(var command)

    spacing: 6

    // The sheets, for hosts and tests that drive them directly.
    readonly property alias voiceSheet: voiceSheet
    readonly property alias reelSheet: reelSheet
    readonly property alias shareSheet: shareSheet
    readonly property alias ecosystemSheet: ecosystemSheet
    readonly property alias studioPassSheet: studioPassSheet

    OrvaneControlPillController {
        id: pillController
        appID: pill.appID
        domain: pill.domain
        onVoiceCommand: (command) => pill.voiceCommand(command)
        onImportBlueprint: (blueprint) => pill.importBlueprint(blueprint)
    }

    Component.onCompleted: if (visible) pillController.recordAppearance()
    onVisibleChanged: if (visible) pillController.recordAppearance()

    function openSheet(which) {
        pillController.playButtonSound(which)
        switch (which) {
        case "voice": voiceSheet.open(); break
        case "reel": reelSheet.open(); break
        case "share":
            shareSheet.blueprint = typeof pill.makeBlueprint === "function" ? pill.makeBlueprint()
                                                                           : undefined
            shareSheet.open()
            break
        case "ecosystem": ecosystemSheet.open(); break
        case "studioPass": studioPassSheet.open(); break
        }
    }

    Rectangle {
        id: capsule
        Layout.alignment: Qt.AlignRight
        implicitWidth: buttons.implicitWidth + 12
        implicitHeight: buttons.implicitHeight + 10
        radius: height / 2
        color: Qt.rgba(0.13, 0.13, 0.15, 0.92)
        border.color: Qt.rgba(1, 1, 1, 0.16)
        border.width: 0.8

        Row {
            id: buttons
            anchors.centerIn: parent
            spacing: 5
            Repeater {
                model: [
                    { sheet: "voice", icon: "mic.fill", label: "Hands-Free Offline Voice" },
                    { sheet: "reel", icon: "film.stack.fill", label: "Export 9:16 Viral Reel" },
                    { sheet: "share", icon: "square.and.arrow.up",
                      label: "Share 3D Blueprint or Live Room" },
                    { sheet: "ecosystem", icon: "door.left.hand.open",
                      label: "Living Ecosystem Portals & Daily Contracts" },
                    { sheet: "studioPass", icon: "sparkles.rectangle.stack",
                      label: "Orvane Studio Pass" }
                ]
                AbstractButton {
                    id: iconButton
                    required property var modelData
                    objectName: "pill:" + modelData.sheet
                    width: 27
                    height: 27
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.label
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: modelData.label
                    onClicked: pill.openSheet(modelData.sheet)
                    background: Rectangle {
                        radius: width / 2
                        color: OrvaneTheme.tinted(pill.accent, iconButton.down ? 0.28 : 0.14)
                        border.width: iconButton.visualFocus ? 1.5 : 0
                        border.color: OrvaneTheme.primaryText
                    }
                    contentItem: Item {
                        OrvaneSymbol {
                            anchors.centerIn: parent
                            width: 15
                            height: 15
                            name: iconButton.modelData.icon
                            color: pill.accent
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: toast
        objectName: "toast"
        property string shownText
        Layout.alignment: Qt.AlignRight
        Layout.maximumWidth: 440
        implicitWidth: Math.min(toastText.implicitWidth + 20, 440)
        implicitHeight: toastText.implicitHeight + 10
        radius: height / 2 > 14 ? 14 : height / 2
        color: Qt.rgba(0, 0, 0, 0.82)
        opacity: pillController.toastText !== "" ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: pillController.toastText !== "" ? 200 : 250
                              easing.type: Easing.InOutQuad }
        }
        Connections {
            target: pillController
            function onToastTextChanged() {
                if (pillController.toastText !== "")
                    toast.shownText = pillController.toastText
            }
        }
        Text {
            id: toastText
            x: 10
            y: 5
            width: Math.min(implicitWidth, 420)
            text: toast.shownText
            color: "white"
            font.pixelSize: OrvaneTheme.caption2
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    OrvaneSheet {
        id: voiceSheet
        title: "Hands-Free Voice"
        content: Component {
            OrvaneHandsFreeVoiceSheet { controller: pillController }
        }
    }

    OrvaneSheet {
        id: reelSheet
        title: pillController.appDisplayName
        doneSide: "leading"
        content: Component {
            OrvaneViralReelSheet {
                appName: pillController.appDisplayName
                subtitle: "1080×1920 60fps Showcase"
                accent: pill.accent
                captureSnapshot: pill.captureSnapshot
            }
        }
    }

    OrvaneSheet {
        id: shareSheet
        property var blueprint
        title: "3D Blueprint Share"
        content: Component {
            OrvaneBlueprintShareSheet {
                appID: pill.appID
                blueprint: shareSheet.blueprint
                onImported: (value) => pillController.deliverImportedBlueprint(value)
            }
        }
    }

    OrvaneSheet {
        id: ecosystemSheet
        title: "Orvane Ecosystem"
        detents: ["large"]
        doneSide: "leading"
        content: Component {
            OrvaneEcosystemHubSheet {
                appID: pill.appID
                accent: pill.accent
            }
        }
    }

    OrvaneSheet {
        id: studioPassSheet
        title: "Studio Pass"
        detents: ["large"]
        content: Component {
            OrvaneStudioPassSheet { appID: pill.appID }
        }
    }
}
