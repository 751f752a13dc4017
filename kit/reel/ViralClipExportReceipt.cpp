/*
 * Formats a receipt's figures as one line of text.
 */
#include "reel/ViralClipExportReceipt.h"

#include <cstdio>

std::string ViralClipExportReceipt::summaryLine() const {
    char text[256];
    // With a very long codecName, the line is cut at 255 bytes plus terminator.
    std::snprintf(text, sizeof text, "%lldx%lld \u00B7 %lld fps %s \u00B7 %.0f KB (%.2fs)",
                  static_cast<long long>(width), static_cast<long long>(height),
                  static_cast<long long>(fps), codecName.c_str(), sizeKB(), encodeSeconds);
    return text;
}
