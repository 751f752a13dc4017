#pragma once

#include "reel/ReelFramePainter.h"

namespace orvane::bench {

// The reel frame painted by raster code of our own (per-pixel coverage of every edge, bilinear
// snapshot sampling, float blending), the peer that QPainter was measured against when the
// painter was chosen: same contract as orvane::reel::paintReelFrame.
void paintReelFrameOwnRaster(const orvane::reel::ReelFrameCanvas& canvas, std::int64_t frameIndex,
                             std::int64_t frameCount, const ReelAccentRGB& accent,
                             const ReelSnapshotImage* snapshot);

}  // namespace orvane::bench
