#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The client facade the scripts drive. For now it keeps the server clock, schedules
// local notifications, reports the scene mode, and answers whether a screen state
// is active through the lookup the application installs; its heartbeat and its close
// are noted (StandInCalls) until the rest of the facade arrives.
class GameClient {
public:
    static GameClient& instance();

    void heartbeat();
    void close();

    // Seconds, as the server counts them.
    double serverClock() const { return serverClock_; }
    void setServerClock(double seconds) { serverClock_ = seconds; }

    // The home-scene controller's scene mode.
    int32_t getGameMode() const;

    // Schedules a local notification when the device has a notification centre.
    void addNotification(const char* text, uint32_t delaySeconds);

    // Whether the screen state of that name is active; false without a lookup.
    bool isStateActive(const std::string& name) const { return stateActive_ && stateActive_(name); }
    void setStateLookup(std::function<bool(const std::string&)> lookup) { stateActive_ = std::move(lookup); }

private:
    GameClient() = default;

    double serverClock_ = 0.0;
    std::function<bool(const std::string&)> stateActive_;
};
