/*
 * Builds a complete WAVE file in memory, header first and samples after, then writes it in one
 * call. The small helpers append little-endian numbers and chunk names, so the layout does not
 * depend on the host's byte order.
 */
#include "WaveFile.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace orvane::cli {
namespace {

void put16(std::vector<unsigned char>& out, std::uint16_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}
// Taking an array of exactly five chars makes the compiler reject names that are not four
// characters long; the closing null is not written.
void tag(std::vector<unsigned char>& out, const char (&fourcc)[5]) {
    out.insert(out.end(), fourcc, fourcc + 4);
}

}  // namespace

bool writeFloatWave(const std::string& path, std::span<const float> interleaved) {
    constexpr std::uint32_t rate = 44100, channels = 2, bytesPerSample = 4;
    const auto dataBytes = interleaved.size() * bytesPerSample;
    // The RIFF size below is the data size plus 50, so a margin of 64 keeps that 32-bit sum from
    // wrapping.
    if (dataBytes > std::numeric_limits<std::uint32_t>::max() - 64) return false;
    const auto data = static_cast<std::uint32_t>(dataBytes);

    std::vector<unsigned char> out;
    tag(out, "RIFF");
    put32(out, 4 + (8 + 18) + (8 + 4) + (8 + data));
    tag(out, "WAVE");
    tag(out, "fmt ");
    put32(out, 18);
    put16(out, 3);  // IEEE float
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * channels * bytesPerSample);
    put16(out, channels * bytesPerSample);
    put16(out, bytesPerSample * 8);
    put16(out, 0);
    tag(out, "fact");
    put32(out, 4);
    put32(out, static_cast<std::uint32_t>(interleaved.size() / channels));
    tag(out, "data");
    put32(out, data);
    for (const float sample : interleaved)
        put32(out, std::bit_cast<std::uint32_t>(sample));

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose comes first so that it runs even after a short write. It can also fail itself, when
    // flushing buffered bytes.
    if (std::fclose(file) != 0 || !written) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace orvane::cli
