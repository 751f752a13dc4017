import QtQuick
import QtQuick3D

// A scene material Qt Quick 3D draws itself; the mirror sets the lighting, the culling and the
// depth writes as it creates one. Roughness and metalness maps carry their value in red.
PrincipledMaterial {
    roughnessChannel: Material.R
    metalnessChannel: Material.R
}
