// Every test of this executable runs with the preferences and cloud stores in a temporary
// directory of its own, so saves never touch the user's data. (The test main makes the
// application: an offscreen QGuiApplication, since nothing here draws.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "TemporaryDirectory.h"

namespace {

class AppTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = std::make_unique<orvane::test::TemporaryDirectory>();
        setenv("XDG_CONFIG_HOME", home_->filePath("config").c_str(), 1);
        setenv("XDG_DATA_HOME", home_->filePath("data").c_str(), 1);
    }
    void TearDown() override { home_.reset(); }

private:
    std::unique_ptr<orvane::test::TemporaryDirectory> home_;
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new AppTestEnvironment);

}  // namespace
