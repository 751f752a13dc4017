#pragma once

#include <cstdint>

namespace orvane::detail {

// The machine's installed physical memory in bytes as the operating system reports it, or 0 if
// it cannot be read.
[[nodiscard]] std::uint64_t physicalMemoryBytes();

}  // namespace orvane::detail
