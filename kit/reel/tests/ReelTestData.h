#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The bytes of a file under the reel tests' data folder; empty when it cannot be read.
inline std::vector<std::uint8_t> readTestFile(const std::string& relativePath) {
    std::ifstream file(std::string(ORVANE_REEL_TEST_DATA) + "/" + relativePath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}
