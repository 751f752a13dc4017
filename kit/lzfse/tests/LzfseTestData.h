#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The bytes of a file in the LZFSE test data folder (kit/lzfse/tests/data, shared with the replay
// tests through the orvane_kit_lzfse_testdata target); empty when it cannot be read.
inline std::vector<std::uint8_t> readTestFile(const std::string& name) {
    std::ifstream file(std::string(ORVANE_LZFSE_TEST_DATA) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}
