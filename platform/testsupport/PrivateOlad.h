#pragma once

namespace orvane::test {

// Stops, starts or restarts ("stop", "start", "restart") the private olad that
// scripts/services/with-private-olad runs for the DMX tests (its folder in $OLAD_TEST_DIR), through
// scripts/services/olad-private.sh; true when the script succeeded.
[[nodiscard]] bool privateOlad(const char* action);

}  // namespace orvane::test
