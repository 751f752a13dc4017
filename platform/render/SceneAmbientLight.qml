import QtQuick
import QtQuick3D

// An ambient scene light: a light whose only contribution is its ambient colour, which the mirror
// sets.
DirectionalLight {
    color: "black"
}
