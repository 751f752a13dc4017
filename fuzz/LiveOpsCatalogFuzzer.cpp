// The live-ops catalog document arrives from the network: any bytes must decode or be refused.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "liveops/LiveOpsCatalogPayload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto payload = LiveOpsCatalogPayload::fromJSON(
        std::string_view(reinterpret_cast<const char*>(data), size));
    if (payload) {
        for (const auto& drop : payload->drops)
            if (drop.id.size() > size) __builtin_trap();
    }
    return 0;
}
