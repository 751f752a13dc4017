import QtQuick3D

// A directional scene light; the mirror sets its colour, brightness and shadows. Half-dark
// shadows, as a lit stage in haze shows them.
DirectionalLight {
    shadowFactor: 50
    shadowMapQuality: Light.ShadowMapQualityHigh
}
