import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarvel

// Cue and stack buttons over the tempo and haze sliders. The sliders write the store directly (no
// banner, sound or broadcast), always on their steps, also while dragged: a tempo of 131.58 would
// otherwise travel in share codes and live sync.
GlassPanel {
    radius: 20
    implicitHeight: column.implicitHeight + 24

    component Value: StageText {
        font.pixelSize: 11
        font.bold: true
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Repeater {
                // The cues and their titles come from the store; the icons are this view's.
                model: TarvelStore.cueTitles
                DockButton {
                    required property string modelData
                    required property int index
                    readonly property var icons: ["icons/sparkles.svg", "icons/sun.max.fill.svg",
                                                  "icons/bolt.fill.svg"]
                    objectName: "cueButton" + index
                    title: modelData
                    iconSource: icons[index]
                    active: TarvelStore.cueIndex === index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    onClicked: TarvelStore.selectCueAt(index)
                }
            }
            DockButton {
                objectName: "subsButton"
                title: "+Subs"
                iconSource: "icons/hifispeaker.fill.svg"
                active: TarvelStore.subStackPairs >= 3
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                onClicked: TarvelStore.spawnSubStackPair()
            }
        }

        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            Value {
                objectName: "tempoReading"
                text: Math.trunc(TarvelStore.bpm) + " BPM"
                color: StageColors.cyan
                Layout.preferredWidth: 56
            }
            Slider {
                objectName: "tempoSlider"
                from: TarvelStore.tempoFrom
                to: TarvelStore.tempoTo
                stepSize: TarvelStore.tempoStepSize
                snapMode: Slider.SnapAlways
                value: TarvelStore.bpm
                focusPolicy: Qt.NoFocus
                Material.accent: StageColors.cyan
                Accessible.name: "Tempo"
                Layout.fillWidth: true
                onMoved: TarvelStore.slideTempo(value)
            }
            Value {
                objectName: "hazeReading"
                text: "Haze " + Math.trunc(TarvelStore.hazeDensity * 100) + "%"
                color: StageColors.pink
                Layout.preferredWidth: 62
            }
            Slider {
                objectName: "hazeSlider"
                from: TarvelStore.hazeFrom
                to: TarvelStore.hazeTo
                stepSize: TarvelStore.hazeStepSize
                snapMode: Slider.SnapAlways
                value: TarvelStore.hazeDensity
                focusPolicy: Qt.NoFocus
                Material.accent: StageColors.pink
                Accessible.name: "Haze"
                Layout.fillWidth: true
                onMoved: TarvelStore.slideHaze(value)
            }
        }
    }
}
