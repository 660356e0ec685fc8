/*
 * Records push calls instead of sending them: each override appends its own name to a single list
 * in the shared instance, which getPushNotificationClient hands to the engine. Tests can read that
 * list back until reset clears it.
 */
#include "wren/platform/linux/PushNotificationsLinux.h"

namespace wren {

PushNotificationClient* getPushNotificationClient() { return platform::RecordingPushClient::instance(); }

namespace platform {

RecordingPushClient* RecordingPushClient::instance() {
    static RecordingPushClient client;
    return &client;
}

void RecordingPushClient::registerForTypes(uint32_t types) {
    types_ = types;
    calls_.emplace_back("registerForTypes");
}

void RecordingPushClient::start() { calls_.emplace_back("start"); }

void RecordingPushClient::setAlias(const std::string&, const std::function<void(int32_t)>& done) {
    calls_.emplace_back("setAlias");
    // The callback runs before setAlias returns, and an empty one is skipped because calling it
    // would throw.
    if (done) done(0);
}

void RecordingPushClient::registerDeviceToken(const std::string&) { calls_.emplace_back("registerDeviceToken"); }

void RecordingPushClient::handleRemoteNotification(const std::string&) {
    calls_.emplace_back("handleRemoteNotification");
}

void RecordingPushClient::reset() {
    calls_.clear();
    types_ = 0;
}

}  // namespace platform
}  // namespace wren
