#include "QtApplication.h"

namespace orvane::cli {

std::unique_ptr<QCoreApplication> qtApplicationIfNone() {
    if (QCoreApplication::instance() != nullptr) return nullptr;
    // Qt keeps references to argc and argv for the application's whole life.
    static int argc = 1;
    static char name[] = "orvane";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace orvane::cli
