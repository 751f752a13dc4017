// Untrusted bytes into the workspace ledger reader, as a stored copy from another machine would
// arrive. A ledger that reads must write back to JSON that reads as the same ledger, have a
// digest, and merge with itself into itself.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "workspace/UniversalWorkspaceLedger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto ledger = UniversalWorkspaceLedger::fromJSON(bytes);
    if (!ledger) return 0;
    const auto json = ledger->toJSON();
    if (!json || UniversalWorkspaceLedger::fromJSON(*json) != ledger) std::abort();
    if (ledger->canonicalSHA256().size() != 64) std::abort();
    if (UniversalWorkspaceLedger::mergeCRDT(*ledger, *ledger) != *ledger) std::abort();
    return 0;
}
