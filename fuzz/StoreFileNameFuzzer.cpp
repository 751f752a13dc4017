// Untrusted bytes as a file name found in a store's synced folder, and as a key. A name maps to a
// key only when writing that key gives the name back, and any key maps to a name that stays in
// the directory and maps back to the key.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "store/FileKeyValueStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto key = orvane::platform::keyForFileName(bytes)) {
        if (orvane::platform::fileNameForKey(*key) != bytes) std::abort();
    }
    const std::string name = orvane::platform::fileNameForKey(bytes);
    if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        std::abort();
    }
    if (orvane::platform::keyForFileName(name) != bytes) std::abort();
    return 0;
}
