import QtQuick
import QtQuick3D

// A light beam in haze, unshaded and added onto what lies behind it. The mirror sets the culling,
// the depth writes and the shader files as it creates one; `beamColor` is the shaders' uniform.
CustomMaterial {
    property vector4d beamColor: Qt.vector4d(1, 1, 1, 1)

    shadingMode: CustomMaterial.Unshaded
    sourceBlend: CustomMaterial.One
    destinationBlend: CustomMaterial.One
}
