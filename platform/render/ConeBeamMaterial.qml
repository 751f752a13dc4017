import QtQuick
import QtQuick3D

// A light beam in haze filling a cone; the mirror sets the shader files and `coneShape` (top
// radius, bottom radius, height, cos² of the half angle) as it creates one. Front faces only,
// whatever the scene material says: the shader integrates the whole chord behind each front
// fragment, so a back face would count the same light twice. `orvaneCatcher0`... are the boxes
// the beam ends on (world space to each box's cube, as BeamStage packs them); the shader reads
// only the slots the stage fills. `beamCut` is the plane the beam stops at (normal, offset; lit
// where dot(normal, p) + offset >= 0); the default cuts nothing.
BeamMaterial {
    property vector4d coneShape
    property vector4d beamCut: Qt.vector4d(0, 0, 0, 1)
    property matrix4x4 orvaneCatcher0
    property matrix4x4 orvaneCatcher1
    property matrix4x4 orvaneCatcher2
    property matrix4x4 orvaneCatcher3

    cullMode: Material.BackFaceCulling
    depthDrawMode: Material.NeverDepthDraw
}
