import QtQuick
import QtQuick3D

// A material map: repeated across the surface and mipmapped; the mirror uploads its pixels.
Texture {
    tilingModeHorizontal: Texture.Repeat
    tilingModeVertical: Texture.Repeat
    generateMipmaps: true
    mipFilter: Texture.Linear
}
