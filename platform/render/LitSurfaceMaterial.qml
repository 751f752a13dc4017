import QtQuick
import QtQuick3D

// A plain physically based surface that lights itself, for the software look: the mirror sets
// the shader files as it creates one and pushes the scene's lights into `orvaneLight0`... as they
// change (SurfaceLights.h); a slot the shader does not read stays zero. Colours are linear.
CustomMaterial {
    shadingMode: CustomMaterial.Unshaded
    property vector4d orvaneBaseColor: Qt.vector4d(1, 1, 1, 1)
    property real orvaneRoughness: 0.5
    property real orvaneMetalness: 0
    property vector4d orvaneAmbient: Qt.vector4d(0, 0, 0, 0)
    property matrix4x4 orvaneLight0: Qt.matrix4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
    property matrix4x4 orvaneLight1: Qt.matrix4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
    property matrix4x4 orvaneLight2: Qt.matrix4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
    property matrix4x4 orvaneLight3: Qt.matrix4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
}
