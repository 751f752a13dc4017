#pragma once

namespace orvane::platform {

// Keeps the memory a renderer allocates and frees on every frame mapped in the process between
// frames.
//
// A software rasteriser (Mesa's llvmpipe) bins each frame's triangles and state into some
// megabytes of heap that it frees once the frame is drawn. The C library's defaults hand such
// memory back to the system as soon as it lies free at the top of a heap or was mapped on its
// own, so the next frame faults every page in again and clears it: on this kind of machine
// several milliseconds of the render thread per frame, and more or less from one start to the
// next depending on where the blocks happened to land. With this set the blocks stay in the
// heap and are reused; what lies free beyond `retainedFrameMemoryBytes` is still given back.
//
// Process-wide; call once at start, before the first window renders. Does nothing on a C
// library without these settings.
void keepFrameMemoryMapped();

// The free heap memory above which the C library gives memory back once this is set.
inline constexpr long retainedFrameMemoryBytes = 96L * 1024 * 1024;

}  // namespace orvane::platform
