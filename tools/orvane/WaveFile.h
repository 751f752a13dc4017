#pragma once

#include <span>
#include <string>

namespace orvane::cli {

// Writes 44.1 kHz stereo 32-bit float samples (interleaved) as a RIFF WAVE file of IEEE float
// format (tag 3, with the fact chunk that non-PCM formats carry). False when the file cannot be
// written; a partial file is removed.
[[nodiscard]] bool writeFloatWave(const std::string& path, std::span<const float> interleaved);

}  // namespace orvane::cli
