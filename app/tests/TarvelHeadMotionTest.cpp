/*
 * Drives TarvelHeadMotion frame by frame and judges the recorded path, not only where it ends.
 * run() calls advance once per frame and stores position and speed after each step;
 * expectWithinLimits then compares neighbouring samples, and arrival finds the first one at rest
 * on the target. The moves are repeated at several frame paces, because the limits must hold
 * whatever the frame duration.
 */
#include "TarvelHeadMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;
constexpr double a = TarvelHeadMotion::maxAcceleration;

// Frame durations as the stage hands them over: steady at several refresh rates, and uneven.
struct Pace {
    const char* name;
    // Seconds for the given frame number. The uneven pace needs the number: one long frame of 33
    // ms, then two of 4 ms.
    std::function<double(int frame)> dt;
};
const Pace paces[] = {
    {"60 Hz", [](int) { return 1.0 / 60; }},
    {"144 Hz", [](int) { return 1.0 / 144; }},
    {"30 Hz", [](int) { return 0.033; }},
    {"uneven", [](int frame) { return frame % 3 == 0 ? 0.033 : 0.004; }},
};

struct Sample {
    double time, pan, tilt, panSpeed, tiltSpeed;
};

// Runs the head towards targets that may change with time, for `seconds` of stage time.
std::vector<Sample> run(TarvelHeadMotion& head, const Pace& pace, double seconds,
                        const std::function<std::pair<double, double>(double time)>& target) {
    // The first sample is the head before any step, taken to be at rest, so the first step is
    // checked against the limits as well.
    std::vector<Sample> trace{{0.0, head.pan(), head.tilt(), 0.0, 0.0}};
    double time = 0.0;
    for (int frame = 0; time < seconds; ++frame) {
        const double dt = pace.dt(frame);
        // The target is read at the start of the frame, so a change takes effect with the first
        // frame that begins at or after it.
        const auto [pan, tilt] = target(time);
        head.advance(pan, tilt, dt);
        time += dt;
        trace.push_back({time, head.pan(), head.tilt(), head.panSpeed(), head.tiltSpeed()});
    }
    return trace;
}

// Speed within its limit throughout; the speed changes at most as the acceleration allows,
// except on the step that stops the axis on its target.
void expectWithinLimits(const std::vector<Sample>& trace, const char* what) {
    for (std::size_t i = 1; i < trace.size(); ++i) {
        const auto& [t0, p0, q0, v0, w0] = trace[i - 1];
        const auto& [t1, p1, q1, v1, w1] = trace[i];
        // Recovered from summed times and so slightly rounded, which the 1e-9 slack below absorbs.
        const double dt = t1 - t0;
        ASSERT_LE(std::abs(v1), TarvelHeadMotion::maxSpeed + 1e-9) << what << " at " << t1;
        ASSERT_LE(std::abs(w1), TarvelHeadMotion::maxSpeed + 1e-9) << what << " at " << t1;
        // Speed 0 is exempt because the stopping step lands on the target and drops whatever speed
        // was left.
        if (v1 != 0.0) {
            ASSERT_LE(std::abs(v1 - v0), a * dt + 1e-9) << what << " at " << t1;
        }
        if (w1 != 0.0) {
            ASSERT_LE(std::abs(w1 - w0), a * dt + 1e-9) << what << " at " << t1;
        }
        // Checks the positions too, so a jump that the reported speed does not show still fails.
        ASSERT_LE(std::abs(p1 - p0), TarvelHeadMotion::maxSpeed * dt + 1e-9) << what;
        ASSERT_LE(std::abs(q1 - q0), TarvelHeadMotion::maxSpeed * dt + 1e-9) << what;
    }
}

double arrival(const std::vector<Sample>& trace, double pan, double tilt) {
    // Exact comparison on purpose: the head must land on the target itself, not merely creep close
    // to it.
    for (const auto& s : trace)
        if (s.pan == pan && s.tilt == tilt && s.panSpeed == 0.0 && s.tiltSpeed == 0.0)
            return s.time;
    // Never arrived. Infinity fails the check against the latest time.
    return INFINITY;
}

TEST(HeadMotion, MovesLikeAYokeAtEveryFramePace) {
    struct Move {
        const char* what;
        double fromPan, fromTilt, toPan, toTilt;
        // One window serves all paces. With both axes moving, the longer way decides: pan covers
        // pi there, as far as the full tilt, so the two share the same window.
        double earliest, latest;  // seconds to arrive
    };
    const Move moves[] = {
        {"full pan", -pi, 0.0, pi, 0.0, 1.85, 2.15},
        {"full tilt", 0.0, -pi / 2, 0.0, pi / 2, 1.0, 1.4},
        {"nudge of 5 degrees", 0.0, 0.0, 5 * pi / 180, 0.0, 0.05, 0.3},
        {"pan and tilt at once", pi / 2, pi / 4, -pi / 2, -pi / 4, 1.0, 1.4},
    };
    for (const Pace& pace : paces) {
        for (const Move& move : moves) {
            SCOPED_TRACE(std::string(move.what) + " at " + pace.name);
            TarvelHeadMotion head;
            head.reset(move.fromPan, move.fromTilt);
            const auto trace = run(head, pace, 3.0, [&](double) {
                return std::pair{move.toPan, move.toTilt};
            });
            expectWithinLimits(trace, move.what);
            const double arrived = arrival(trace, move.toPan, move.toTilt);
            EXPECT_GE(arrived, move.earliest);
            EXPECT_LE(arrived, move.latest);
            // Never past the target, and at rest there from then on.
            for (const auto& s : trace) {
                // Moves run in either direction, so the bounds are sorted first; 1e-12 allows for
                // rounding only.
                ASSERT_LE(std::min(move.fromPan, move.toPan) - 1e-12, s.pan);
                ASSERT_LE(s.pan, std::max(move.fromPan, move.toPan) + 1e-12);
                ASSERT_LE(std::min(move.fromTilt, move.toTilt) - 1e-12, s.tilt);
                ASSERT_LE(s.tilt, std::max(move.fromTilt, move.toTilt) + 1e-12);
                if (s.time >= arrived) {
                    ASSERT_EQ(s.pan, move.toPan);
                }
            }
        }
    }
}

// A chase that reverses half-way: the yoke brakes and turns back without a jump, then settles.
TEST(HeadMotion, FollowsAChaseThatTurnsBack) {
    for (const Pace& pace : paces) {
        SCOPED_TRACE(pace.name);
        TarvelHeadMotion head;
        head.reset(0.0, 0.0);
        // The target flips after 0.5 s. Pan has pi to cover, which takes at least a second in the
        // moves above, so it is still under way and has to brake before it can turn.
        const auto trace = run(head, pace, 4.0, [](double time) {
            return time < 0.5 ? std::pair{pi, pi / 2} : std::pair{-pi / 2, -pi / 4};
        });
        expectWithinLimits(trace, "chase");
        EXPECT_EQ(trace.back().pan, -pi / 2);
        EXPECT_EQ(trace.back().tilt, -pi / 4);
        EXPECT_EQ(trace.back().panSpeed, 0.0);
    }
}

TEST(HeadMotion, IgnoresStepsThatAreNotTime) {
    TarvelHeadMotion head;
    head.reset(0.5, -0.5);
    // The targets differ from the start position, so a step that was wrongly accepted would show
    // as movement.
    for (const double dt : {0.0, -0.1, double(NAN), double(INFINITY)})
        head.advance(pi, pi / 2, dt);
    // A valid duration this time, so only the targets can be the reason to stay put. A NaN taken
    // into the position would spoil each later step.
    head.advance(NAN, NAN, 0.1);
    EXPECT_EQ(head.pan(), 0.5);
    EXPECT_EQ(head.tilt(), -0.5);
}

}  // namespace
