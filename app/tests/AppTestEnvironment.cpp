// Every test of this executable runs with a QGuiApplication (on the offscreen platform: nothing
// here draws) and with the preferences and cloud stores in a temporary directory of its own, so
// saves never touch the user's data.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace {

class AppTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        setenv("XDG_CONFIG_HOME", qPrintable(home_.path() + "/config"), 1);
        setenv("XDG_DATA_HOME", qPrintable(home_.path() + "/data"), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    QTemporaryDir home_;
    int argc_ = 1;
    char name_[16] = "tarvel_app";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new AppTestEnvironment);

}  // namespace
