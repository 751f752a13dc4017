/*
 * Small matrix and vector types for data shared with shaders. Vectors are columns, so a product a
 * * b applies b first, and at(row, column) hides the column-by-column storage from callers.
 */
#pragma once

#include <array>
#include <cmath>

#include "core/Float3.h"

namespace orvane {

struct GpuFloat4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;
    bool operator==(const GpuFloat4&) const = default;
};

// A 4 × 4 float matrix stored column by column, as the GPU reads it.
struct GpuFloat4x4 {
    std::array<float, 16> columnMajor{};

    [[nodiscard]] static GpuFloat4x4 identity() {
        GpuFloat4x4 m;
        for (int i = 0; i < 4; ++i)
            m.at(i, i) = 1;
        return m;
    }
    [[nodiscard]] float& at(int row, int column) {
        // Element (0, 3), the x translation, is at index 12. Indices outside 0 to 3 are not
        // checked.
        return columnMajor[static_cast<std::size_t>(column * 4 + row)];
    }
    [[nodiscard]] float at(int row, int column) const {
        return columnMajor[static_cast<std::size_t>(column * 4 + row)];
    }
    friend GpuFloat4x4 operator*(const GpuFloat4x4& a, const GpuFloat4x4& b) {
        GpuFloat4x4 r;
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                float sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += a.at(row, k) * b.at(k, col);
                r.at(row, col) = sum;
            }
        }
        return r;
    }
    // Returns the raw clip-space result; a caller with a perspective matrix must divide by w
    // itself.
    friend GpuFloat4 operator*(const GpuFloat4x4& m, GpuFloat4 v) {
        const auto row = [&](int r) {
            return m.at(r, 0) * v.x + m.at(r, 1) * v.y + m.at(r, 2) * v.z + m.at(r, 3) * v.w;
        };
        return {row(0), row(1), row(2), row(3)};
    }
    // Exact element comparison: +0 equals −0, and a matrix holding a NaN is unequal even to
    // itself.
    bool operator==(const GpuFloat4x4&) const = default;
};

}  // namespace orvane
