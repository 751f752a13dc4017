import QtQuick
import QtQuick3D

// A material map: repeated across the surface and sampled between mipmap levels. The mirror sets
// its source, a file that carries every level: Qt Quick 3D uploads those as they are and
// generates none, and a custom material samples between levels only where this flag is set. The
// file's first row is at texture v = 0, as the rows of texture data are; left to itself Qt would
// turn a file of this kind upside down for its own materials only.
Texture {
    tilingModeHorizontal: Texture.Repeat
    tilingModeVertical: Texture.Repeat
    generateMipmaps: true
    mipFilter: Texture.Linear
    autoOrientation: false
}
