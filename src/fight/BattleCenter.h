#pragma once

#include <cstdint>
#include <string>

#include "src/app/StandInCalls.h"

// The battle's clock and bookkeeper, owned by the world. For now it keeps the
// countdown it reports and the name of the scripts' deploy handler; its reset at a
// reconnect is noted (StandInCalls).
class BattleCenter {
public:
    BattleCenter() = default;

    // The last value of the countdown, in seconds; 0 when it has run out.
    uint32_t countdownSeconds() const { return countdown_; }
    void setCountdownSeconds(uint32_t seconds) { countdown_ = seconds; }
    // The script function told of the deployed state; null lets it go.
    void setDeployMethod(const char* function) { deployMethod_ = function ? function : ""; }
    const std::string& deployMethod() const { return deployMethod_; }
    void reset() { StandInCalls::record("BattleCenter::reset"); }

private:
    uint32_t countdown_ = 0;
    std::string deployMethod_;
};
