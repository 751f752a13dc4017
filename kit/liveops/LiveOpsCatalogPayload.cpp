/*
 * Turns the catalog's JSON bytes into a payload, all or nothing. fromJSON checks the size, then
 * the syntax, then the top-level members, and passes the array elements to readDrop. The first
 * failure at any stage returns nullopt, so a partly filled payload never gets out.
 */
#include "liveops/LiveOpsCatalogPayload.h"

#include "core/JsonMembers.h"
#include "core/JsonReader.h"

namespace {

std::optional<LiveOpsFeaturedDrop> readDrop(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    using orvane::json::stringMember;
    auto id = stringMember(object, "id");
    auto title = stringMember(object, "title");
    auto subtitle = stringMember(object, "subtitle");
    auto badge = stringMember(object, "badge");
    auto presetKey = stringMember(object, "presetKey");
    auto priceLabel = stringMember(object, "priceLabel");
    // Has to come before the moves below, which dereference all six optionals.
    if (!id || !title || !subtitle || !badge || !presetKey || !priceLabel) return std::nullopt;
    // Filled by position, and all six fields are strings, so a swapped pair would still compile.
    return LiveOpsFeaturedDrop{std::move(*id),    std::move(*title),     std::move(*subtitle),
                               std::move(*badge), std::move(*presetKey), std::move(*priceLabel)};
}

}  // namespace

std::optional<LiveOpsCatalogPayload> LiveOpsCatalogPayload::fromJSON(std::string_view bytes) {
    if (bytes.size() > maxDocumentBytes) return std::nullopt;
    const auto document = orvane::json::readJson(bytes);
    if (!document || !document->is_object()) return std::nullopt;

    const auto schemaVersion = orvane::json::integerMember(*document, "schemaVersion");
    auto seasonTitle = orvane::json::stringMember(*document, "seasonTitle");
    const auto drops = document->find("drops");
    // The end test precedes is_array because an end iterator must not be dereferenced. An empty
    // array passes and gives a payload with no drops.
    if (!schemaVersion || !seasonTitle || drops == document->end() || !drops->is_array())
        return std::nullopt;

    LiveOpsCatalogPayload payload;
    payload.schemaVersion = *schemaVersion;
    payload.seasonTitle = std::move(*seasonTitle);
    payload.drops.reserve(drops->size());
    for (const auto& element : *drops) {
        auto drop = readDrop(element);
        if (!drop) return std::nullopt;
        payload.drops.push_back(std::move(*drop));
    }
    return payload;
}
