// DMX input end to end against a real olad, run by scripts/services/with-private-olad inside a
// private network namespace: a console's frames (sent with OLA's streaming client) drive the
// store's DMX look, the signal is lost and comes back, DMX is switched off, olad goes away.
#include "TarvelDmxInput.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <vector>

#include "EventLoopWait.h"
#include "PrivateOlad.h"
#include "TarvelStore.h"

namespace {

using Levels = std::vector<std::uint8_t>;
using Phase = TarvelDmxInput::Phase;

bool send(const Levels& levels) {
    QStringList values;
    for (const auto level : levels)
        values << QString::number(level);
    return QProcess::execute(QStringLiteral("ola_streaming_client"),
                             {QStringLiteral("-u"), QStringLiteral("1"), QStringLiteral("-d"),
                              values.join(QLatin1Char(','))}) == 0;
}

// The whole rig red at full, heads centred, haze full, from address `start` of a frame of
// `size` channels; every other channel 0.
Levels redRig(int start, std::size_t size) {
    Levels frame(size, 0);
    const auto at = [&](int offset) -> std::uint8_t& {
        return frame[static_cast<std::size_t>(start - 1 + offset)];
    };
    for (int head = 0; head < 6; ++head) {
        at(6 * head) = 128;
        at(6 * head + 1) = 128;
        at(6 * head + 2) = 255;
        at(6 * head + 3) = 255;
    }
    at(36) = 255;
    at(37) = 255;
    at(40) = 255;
    at(43) = 255;
    return frame;
}

bool isRed(const orvane::scene::Color& color) {
    return color == orvane::scene::Color{1, 0, 0, 1};
}

bool rigIsRed(const TarvelStore& store) {
    const auto& look = store.dmxLook();
    if (!look || !isRed(look->washColor) || !isRed(look->backdropColor)) return false;
    for (const auto& head : look->heads)
        if (!isRed(head.color) || head.dimmer != 1.0) return false;
    return look->haze == 1.0;
}

class DmxInput : public testing::Test {
protected:
    TarvelStore store{nullptr};
    TarvelDmxInput input{store, nullptr};

    // Sends the frame until the store shows `shown` (olad may still be patching the universe
    // for the client when the first frame goes out).
    bool deliver(const Levels& frame, const std::function<bool()>& shown) {
        return orvane::test::sendUntil([&] { return send(frame); }, shown,
                                       std::chrono::milliseconds(200));
    }
};

TEST_F(DmxInput, FollowsTheConsoleLosesTheSignalAndLetsGo) {
    input.configure(1, 1);
    input.setEnabled(true);
    ASSERT_TRUE(orvane::test::waitFor([&] { return input.phase() == Phase::waiting; }));
    EXPECT_FALSE(store.dmxLook()) << "the cue drives the rig until a frame arrives";

    ASSERT_TRUE(deliver(redRig(1, 44), [&] { return rigIsRed(store); }));
    EXPECT_EQ(input.phase(), Phase::live);
    EXPECT_TRUE(input.live());
    EXPECT_TRUE(store.statusBanner().startsWith(QStringLiteral("DMX Live · Universe 1")))
        << store.statusBanner().toStdString();

    // A share code made now carries the cue and the store's own haze, not the console's.
    const auto blueprint = store.makeBlueprint();
    EXPECT_EQ(blueprint.presetID(), "Electric Festival");
    EXPECT_EQ(blueprint.parameters().at("haze"), 0.68);

    // Silence: the look holds and the banner says so; the next frame takes over again.
    ASSERT_TRUE(orvane::test::waitFor([&] { return input.phase() == Phase::lost; }));
    EXPECT_TRUE(rigIsRed(store));
    EXPECT_EQ(store.statusBanner(),
              QStringLiteral("DMX Signal Lost · Universe 1 · Holding Last Look"));
    // Two channels: head 1 pans hard left and tilts up; everything else keeps its level.
    ASSERT_TRUE(deliver({0, 255}, [&] { return store.dmxLook()->heads[0].pan < 0; }));
    EXPECT_EQ(input.phase(), Phase::live);
    EXPECT_EQ(store.dmxLook()->heads[0].tilt, std::numbers::pi / 2);
    EXPECT_TRUE(isRed(store.dmxLook()->heads[0].color));
    EXPECT_EQ(store.dmxLook()->heads[1].pan, 0.0);

    input.setEnabled(false);
    EXPECT_EQ(input.phase(), Phase::off);
    EXPECT_FALSE(store.dmxLook());
    EXPECT_EQ(store.statusBanner(), QStringLiteral("DMX Off · Cue Active: Electric Festival"));
}

// Start addresses up to the last that fits; the choice is kept for the next start.
TEST_F(DmxInput, ReadsThePatchFromItsStartAddressAndKeepsTheSetting) {
    input.configure(1, TarvelDmxPatch::lastStartAddress);
    input.setEnabled(true);
    ASSERT_TRUE(
        deliver(redRig(TarvelDmxPatch::lastStartAddress, 512), [&] { return rigIsRed(store); }));
    input.setEnabled(false);

    TarvelDmxInput next{store, nullptr};
    EXPECT_EQ(next.universe(), 1);
    EXPECT_EQ(next.startAddress(), TarvelDmxPatch::lastStartAddress);
}

// Without olad the control says so and how to start it; the rig keeps what it shows.
TEST_F(DmxInput, TellsHowToStartOladWhenItIsNotRunning) {
    input.configure(1, 1);
    input.setEnabled(true);
    ASSERT_TRUE(deliver(redRig(1, 44), [&] { return rigIsRed(store); }));
    ASSERT_TRUE(orvane::test::privateOlad("stop"));
    ASSERT_TRUE(orvane::test::waitFor([&] { return input.phase() == Phase::unreachable; }));
    EXPECT_EQ(input.controlText(), QStringLiteral("DMX · olad Not Running"));
    EXPECT_TRUE(input.hint().contains(QStringLiteral("sudo service olad start")));
    EXPECT_TRUE(rigIsRed(store));
    EXPECT_TRUE(store.statusBanner().startsWith(QStringLiteral("DMX Signal Lost")));

    ASSERT_TRUE(orvane::test::privateOlad("restart"));
    ASSERT_TRUE(orvane::test::waitFor([&] { return input.phase() == Phase::waiting; }));
    EXPECT_TRUE(input.hint().contains(QStringLiteral("patch")));
}

}  // namespace
