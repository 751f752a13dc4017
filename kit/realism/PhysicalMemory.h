#pragma once

#include <cstdint>

namespace orvane::detail {

// The machine's installed physical memory in bytes as the operating system reports it, or 0 if
// it cannot be read.
[[nodiscard]] std::uint64_t physicalMemoryBytes();

// The frame rate to aim for on a machine with `memoryBytes` of memory: 120 with at least 12 GiB,
// else 60.
[[nodiscard]] int targetHzForMemory(std::uint64_t memoryBytes);

}  // namespace orvane::detail
