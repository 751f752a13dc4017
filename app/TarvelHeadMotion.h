#pragma once

// How a moving head's yoke follows its pan and tilt targets: each axis speeds up and slows down
// at no more than maxAcceleration and never turns faster than maxSpeed, and it brakes so that it
// stops on its target without overshooting. A full 360-degree pan so takes about 2 s, a
// 180-degree tilt about 1.2 s, and a small nudge a fraction of a second.
class TarvelHeadMotion final {
public:
    static constexpr double maxSpeed = 4.0;         // radians per second
    static constexpr double maxAcceleration = 9.5;  // radians per second squared

    // Places the head at rest at `pan` and `tilt` (radians).
    void reset(double pan, double tilt);
    // Advances by `dt` seconds (ignored unless positive and finite) towards the targets.
    void advance(double targetPan, double targetTilt, double dt);

    [[nodiscard]] double pan() const { return pan_.position; }
    [[nodiscard]] double tilt() const { return tilt_.position; }
    [[nodiscard]] double panSpeed() const { return pan_.velocity; }
    [[nodiscard]] double tiltSpeed() const { return tilt_.velocity; }

private:
    struct Axis {
        double position = 0.0;
        double velocity = 0.0;
        void advance(double target, double dt);
    };
    Axis pan_;
    Axis tilt_;
};
