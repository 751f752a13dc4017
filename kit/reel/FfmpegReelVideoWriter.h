#pragma once

#include "reel/ReelVideoWriter.h"

namespace orvane::detail {

// HEVC in MP4 through FFmpeg: libx265 at the settings' average bit rate with one key frame per
// second (every `fps` frames) and time base 1 / fps, the "hvc1" sample entry that every standard
// player accepts, and BT.709 colour converted from BGRA by libswscale. Frame buffers come from a
// pool of BGRA buffers sized and aligned for the conversion.
//
// Opening fails with writerCreationFailed when the file cannot be created or its header written,
// or when the encoder refuses the settings; with pixelBufferPoolMissing when the frame pool or the
// conversion cannot be set up.
//
// The writer lives in a module of its own (FfmpegReelVideoWriter.cpp) with FFmpeg and the
// hundred libraries FFmpeg brings, loaded on the first opening rather than as the application
// starts: installed, from the library folder beside the executable's folder, else from the build
// tree. A module that cannot be loaded fails the opening with writerCreationFailed.
[[nodiscard]] ReelVideoWriterOpening openFfmpegReelVideoWriter(const ReelVideoSettings& settings);

// The module's entry point, looked up by this name: sets `result` as openFfmpegReelVideoWriter
// describes.
inline constexpr const char* ffmpegReelVideoWriterEntryPoint = "orvaneOpenFfmpegReelVideoWriter";
using FfmpegReelVideoWriterEntry = void (*)(const ReelVideoSettings& settings,
                                            ReelVideoWriterOpening& result);

}  // namespace orvane::detail
