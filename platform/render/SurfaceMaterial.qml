import QtQuick
import QtQuick3D

// A material running a translated surface shader modifier, or a plain surface lighting itself.
// The mirror sets the culling, the depth writes, the shading mode and the shader files as it
// creates one, and a texture into each map input the scene material has; the properties are the
// shaders' uniforms. Unshaded, the surface lights itself by the scene's lights the mirror pushes
// into `orvaneLight0`... (SurfaceLights.h; a slot the shader does not read stays zero), and its
// colours are linear where it has no modifier.
CustomMaterial {
    property vector4d orvaneBaseColor: Qt.vector4d(1, 1, 1, 1)
    property real orvaneRoughness: 0.5
    property real orvaneMetalness: 0
    property real orvaneNormalStrength: 1
    property TextureInput orvaneBaseColorMap: TextureInput {}
    property TextureInput orvaneNormalMap: TextureInput {}
    property TextureInput orvaneRoughnessMap: TextureInput {}
    property TextureInput orvaneMetalnessMap: TextureInput {}
    property vector4d orvaneAmbient: Qt.vector4d(0, 0, 0, 0)
    property matrix4x4 orvaneLight0: Qt.matrix4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
    property matrix4x4 orvaneLight1: Qt.matrix4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
    property matrix4x4 orvaneLight2: Qt.matrix4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
    property matrix4x4 orvaneLight3: Qt.matrix4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
    // Shaded, as a custom material is unless the mirror says otherwise: a binding here would
    // override the mirror's choice as the object completes.
}
