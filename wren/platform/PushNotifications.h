#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace wren {

// The device's push-notification client: registered for the kinds of notification
// the application shows, started at launch, given an alias for this device, handed
// the device token and each remote notification. Main thread only.
class PushNotificationClient {
public:
    static constexpr uint32_t kBadge = 1;
    static constexpr uint32_t kSound = 2;
    static constexpr uint32_t kAlert = 4;

    virtual ~PushNotificationClient() = default;

    virtual void registerForTypes(uint32_t types) = 0;
    virtual void start() = 0;
    // `done` gets the client's result code.
    virtual void setAlias(const std::string& alias, const std::function<void(int32_t)>& done) = 0;
    virtual void registerDeviceToken(const std::string& token) = 0;
    virtual void handleRemoteNotification(const std::string& payload) = 0;
};

// The platform's client; lives for the process.
PushNotificationClient* getPushNotificationClient();

}  // namespace wren
