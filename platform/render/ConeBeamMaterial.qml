import QtQuick
import QtQuick3D

// A light beam in haze filling a cone; the mirror sets the shader files and `coneShape` (top
// radius, bottom radius, height, cos² of the half angle) as it creates one. Front faces only,
// whatever the scene material says: the shader integrates the whole chord behind each front
// fragment, so a back face would count the same light twice.
BeamMaterial {
    property vector4d coneShape

    cullMode: Material.BackFaceCulling
    depthDrawMode: Material.NeverDepthDraw
}
