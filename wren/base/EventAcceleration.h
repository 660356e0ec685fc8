#pragma once

#include "wren/base/Event.h"

namespace wren {

// One accelerometer sample.
class Acceleration : public Ref {
public:
    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;
};

// Carries a copy of one sample; the accelerometer reader dispatches one per sample.
class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION) {
        acc_.x = acc.x;
        acc_.y = acc.y;
        acc_.z = acc.z;
        acc_.timestamp = acc.timestamp;
    }

    Acceleration* getAcceleration() { return &acc_; }

private:
    Acceleration acc_;
};

}  // namespace wren
