import QtQuick
import QtQuick3D

// The window bench's peer: the stage as a plain Qt Quick 3D scene would be written, with built-in
// primitives and materials and none of our own rendering: a lit deck, a backdrop and six
// translucent cones swinging under one light, 4x multisampled, seen from the stage's camera.
Window {
    width: 1180
    height: 760
    visible: true
    color: "black"
    title: "Plain Qt Quick 3D stage"

    View3D {
        anchors.fill: parent
        environment: SceneEnvironment {
            backgroundMode: SceneEnvironment.Color
            clearColor: Qt.rgba(0.03, 0.04, 0.09, 1)
            antialiasingMode: SceneEnvironment.MSAA
            antialiasingQuality: SceneEnvironment.High
        }

        // At (6.2, 4.4, 12.2) looking at (0, 2, 0), as the stage's camera.
        PerspectiveCamera {
            position: Qt.vector3d(6.2, 4.4, 12.2)
            eulerRotation: Qt.vector3d(-9.95, 26.94, 0)
            fieldOfView: 46
            clipNear: 0.1
            clipFar: 140
        }
        DirectionalLight {
            eulerRotation: Qt.vector3d(-45, 30, 0)
            color: Qt.rgba(0.9, 0.94, 1.0, 1)
        }

        // The primitives are 100 units across.
        Model {
            source: "#Cube"
            position: Qt.vector3d(0, 0.325, 0)
            scale: Qt.vector3d(0.096, 0.0065, 0.052)
            materials: PrincipledMaterial {
                baseColor: "#2a2d36"
                metalness: 0.7
                roughness: 0.45
            }
        }
        Model {
            source: "#Cube"
            position: Qt.vector3d(0, 2.55, -2.05)
            scale: Qt.vector3d(0.064, 0.031, 0.0012)
            materials: PrincipledMaterial { baseColor: Qt.rgba(0.1, 0.3, 0.56, 1) }
        }
        Repeater3D {
            model: 6
            Node {
                position: Qt.vector3d(index - 2.5, 4.55, -0.25)
                SequentialAnimation on eulerRotation {
                    loops: Animation.Infinite
                    Vector3dAnimation {
                        from: Qt.vector3d(8, 0, -19)
                        to: Qt.vector3d(28, 0, 19)
                        duration: 1900 + 150 * index
                        easing.type: Easing.InOutSine
                    }
                    Vector3dAnimation {
                        from: Qt.vector3d(28, 0, 19)
                        to: Qt.vector3d(8, 0, -19)
                        duration: 1900 + 150 * index
                        easing.type: Easing.InOutSine
                    }
                }
                // The primitive's tip is at its top: its base 5.4 below the head.
                Model {
                    source: "#Cone"
                    y: -5.4
                    scale: Qt.vector3d(0.017, 0.054, 0.017)
                    materials: PrincipledMaterial {
                        lighting: PrincipledMaterial.NoLighting
                        baseColor: index % 2 ? Qt.rgba(1.0, 0.16, 0.78, 1) : Qt.rgba(0.08, 0.92, 1.0, 1)
                        alphaMode: PrincipledMaterial.Blend
                        opacity: 0.3
                        cullMode: Material.NoCulling
                    }
                }
            }
        }
    }
}
