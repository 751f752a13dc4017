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
                model: [
                    { title: "Festival", icon: "icons/sparkles.svg", cue: 0 },
                    { title: "Golden", icon: "icons/sun.max.fill.svg", cue: 1 },
                    { title: "UV Club", icon: "icons/bolt.fill.svg", cue: 2 }
                ]
                DockButton {
                    required property var modelData
                    objectName: "cueButton" + modelData.cue
                    title: modelData.title
                    iconSource: modelData.icon
                    active: TarvelStore.cueIndex === modelData.cue
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    onClicked: TarvelStore.selectCueAt(modelData.cue)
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
                from: 80
                to: 175
                stepSize: 1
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
                from: 0.2
                to: 1.0
                stepSize: 0.05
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
