// The live-ops catalog document arrives from the network: any bytes must decode or be refused.
// A catalog that decodes is written back with the kit's canonical JSON writer (every field, keys
// ascending, unknown members gone); that document must read as the same catalog (unless escaping
// took it over the size bound), and writing that again must give the same bytes. A document over
// the size bound is always refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/CanonicalJson.h"
#include "liveops/LiveOpsCatalogPayload.h"

namespace {

using orvane::json::CanonicalJson;

std::optional<std::string> written(const LiveOpsCatalogPayload& payload) {
    CanonicalJson::Array drops;
    for (const auto& drop : payload.drops) {
        drops.emplace_back(CanonicalJson::Object{
            {"badge", drop.badge},
            {"id", drop.id},
            {"presetKey", drop.presetKey},
            {"priceLabel", drop.priceLabel},
            {"subtitle", drop.subtitle},
            {"title", drop.title},
        });
    }
    return orvane::json::writeCanonicalJson(CanonicalJson::Object{
        {"drops", std::move(drops)},
        {"schemaVersion", payload.schemaVersion},
        {"seasonTitle", payload.seasonTitle},
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto payload = LiveOpsCatalogPayload::fromJSON(
        std::string_view(reinterpret_cast<const char*>(data), size));
    if (!payload) return 0;
    if (size > LiveOpsCatalogPayload::maxDocumentBytes) std::abort();

    // Text the reader accepted is UTF-8, so the writer must take every field.
    const auto json = written(*payload);
    if (!json) std::abort();
    if (json->size() > LiveOpsCatalogPayload::maxDocumentBytes) return 0;
    const auto again = LiveOpsCatalogPayload::fromJSON(*json);
    if (again != payload) std::abort();
    if (written(*again) != json) std::abort();
    return 0;
}
