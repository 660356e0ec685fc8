#pragma once

#include <string>
#include <vector>

#include "wren/platform/PushNotifications.h"

namespace wren::platform {

// There is no push service on this desktop: the stand-in notes which calls it took
// (their names only) and sends nothing anywhere.
class RecordingPushClient : public PushNotificationClient {
public:
    static RecordingPushClient* instance();

    void registerForTypes(uint32_t types) override;
    void start() override;
    // Answers at once with result 0.
    void setAlias(const std::string& alias, const std::function<void(int32_t)>& done) override;
    void registerDeviceToken(const std::string& token) override;
    void handleRemoteNotification(const std::string& payload) override;

    // "registerForTypes", "start", ... in the order called.
    const std::vector<std::string>& calls() const { return calls_; }
    uint32_t registeredTypes() const { return types_; }
    // Forgets everything (tests).
    void reset();

private:
    std::vector<std::string> calls_;
    uint32_t types_ = 0;
};

}  // namespace wren::platform
