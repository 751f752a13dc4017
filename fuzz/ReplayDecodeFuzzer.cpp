// Any bytes as a stored replay package. A package that decodes must encode again (unless its
// stored form would reach the size limit) and decode to an equal package.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "replay/OrvaneDailyChallengeSeed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto package = OrvaneDailyChallengeSeed::decodeReplay({data, size});
    if (!package) return 0;
    const auto encoded = OrvaneDailyChallengeSeed::encodeReplayUnder50KB(*package);
    if (encoded && OrvaneDailyChallengeSeed::decodeReplay(*encoded) != package) std::abort();
    return 0;
}
