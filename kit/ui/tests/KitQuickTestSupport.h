#pragma once

#include <memory>

#include "TemporaryDirectory.h"

class QQmlEngine;

// Shared by every Qt Quick test of a window that holds the kit's pill (the kit's own and the
// application's).
namespace orvane::test {

// Points XDG_CONFIG_HOME, XDG_DATA_HOME and TMPDIR at fresh directories inside the returned one
// (removed when it goes), so the shared stores and reels start empty, and picks the dark Material
// style. Call first thing in main, before any kit object exists. Throws std::system_error when no
// directory could be made.
[[nodiscard]] std::unique_ptr<TemporaryDirectory> prepareKitQuickTest();

// Makes Orvane.Kit importable and registers the test types under "Orvane.Kit.Testing"
// (KitTestDesktop, LocalHttpServer). Call from the setup object's qmlEngineAvailable.
void registerKitTestTypes(QQmlEngine* engine);

}  // namespace orvane::test
