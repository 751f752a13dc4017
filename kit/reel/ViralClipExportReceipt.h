#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// What an export wrote: where, the picture size, rate and frame count as requested (not read
// back from the file), the file's size and how long the export took.
struct ViralClipExportReceipt {
    std::filesystem::path fileURL;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t fps = 0;
    std::int64_t frameCount = 0;     // as requested; skipped frames are not subtracted
    std::int64_t fileSizeBytes = 0;  // 0 when the size could not be read
    double encodeSeconds = 0;        // wall-clock time from the start of the export to the receipt
    std::string codecName = "HEVC";

    [[nodiscard]] double sizeKB() const { return static_cast<double>(fileSizeBytes) / 1024.0; }
    [[nodiscard]] double durationSeconds() const {
        return static_cast<double>(frameCount) / static_cast<double>(fps > 1 ? fps : 1);
    }

    // "1080x1920 · 60 fps HEVC · 812 KB (2.35s)": size, rate, codec, kilobytes and the encoding
    // time (not the clip's length), the dots being U+00B7.
    [[nodiscard]] std::string summaryLine() const;

    friend bool operator==(const ViralClipExportReceipt&, const ViralClipExportReceipt&) = default;
};
