#pragma once

#include <QCoreApplication>
#include <memory>

namespace orvane::cli {

// The application object that Qt's event loop, sockets and image readers need, named "orvane",
// when the process has none yet; null when one exists already. Keep it alive while Qt is in use.
[[nodiscard]] std::unique_ptr<QCoreApplication> qtApplicationIfNone();

}  // namespace orvane::cli
