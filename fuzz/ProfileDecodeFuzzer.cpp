// Untrusted bytes into the studio profile reader, as a copy written by another application of the
// family or another machine would arrive. A profile that reads must write back to JSON that reads
// as the same profile, have a digest, and merge with itself into itself.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "portfolio/OrvaneStudioProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto profile = OrvaneStudioProfile::fromJSON(bytes);
    if (!profile) return 0;
    const auto json = profile->toJSON();
    if (!json || OrvaneStudioProfile::fromJSON(*json) != profile) std::abort();
    if (profile->canonicalSHA256().size() != 64) std::abort();
    if (OrvaneStudioProfile::mergeCRDT(*profile, *profile) != *profile) std::abort();
    return 0;
}
