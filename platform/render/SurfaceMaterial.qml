import QtQuick
import QtQuick3D

// A shaded material running a translated surface shader modifier. The mirror sets the culling,
// the depth writes and the shader files as it creates one, and a texture into each map input the
// scene material has; the properties are the shaders' uniforms.
CustomMaterial {
    property vector4d orvaneBaseColor: Qt.vector4d(1, 1, 1, 1)
    property real orvaneRoughness: 0.5
    property real orvaneMetalness: 0
    property real orvaneNormalStrength: 1
    property TextureInput orvaneBaseColorMap: TextureInput {}
    property TextureInput orvaneNormalMap: TextureInput {}
    property TextureInput orvaneRoughnessMap: TextureInput {}
    property TextureInput orvaneMetalnessMap: TextureInput {}
    // Shaded, as a custom material is unless the mirror says otherwise: a binding here would
    // override the mirror's choice as the object completes.
}
