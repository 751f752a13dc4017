import QtQuick
import QtQuick3D

// The carrier of the scene's ambient light when the scene has no other light to carry it: a
// light whose only contribution is its ambient colour, which the mirror sets.
DirectionalLight {
    color: "black"
}
