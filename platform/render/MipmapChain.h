#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

// A material map's mipmap levels, made on the CPU and handed to Qt Quick 3D whole.
//
// Letting the renderer generate the levels costs every later frame on a software rasteriser:
// Mesa's llvmpipe draws each generated level as a render pass into the map, and the pass that
// drew it keeps naming the map as its target for as long as nothing else needs that slot. Each
// frame then finds the map "being written" the first time it samples it, and stops to wait for
// everything drawn so far. Levels uploaded as data involve no such pass.
namespace orvane::platform {

// The levels of `image` as RGBA8, largest first: the image itself, then each level half the size
// of the one above (rounded down, at least 1 pixel) down to 1×1, each pixel the rounded mean of
// the 2×2 block above it: the box filter a GPU's own mipmap generation applies to stored values.
// An odd last row or column is left out; where the level above is a single pixel wide or high,
// its pixels count twice. A null image gives no levels.
[[nodiscard]] std::vector<QImage> mipmapLevels(const QImage& image);

// `levels` as made by mipmapLevels() in a KTX 1 container, as uncompressed RGBA8 with every
// level stored. Qt Quick 3D reads such a file as a texture source and uploads the levels as they
// are; its KTX reader takes only "compressed" headers, so the header names no pixel type or
// format (both 0) and gives the format as the internal one, GL_RGBA8.
[[nodiscard]] QByteArray ktxContainer(const std::vector<QImage>& levels);

}  // namespace orvane::platform
