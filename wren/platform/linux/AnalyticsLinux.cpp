/*
 * Serves the desktop's analytics calls from one process-wide recorder, which turns each start and
 * event into a line of text, in call order.
 */
#include "wren/platform/linux/AnalyticsLinux.h"

namespace wren {

AnalyticsClient* getAnalyticsClient() { return platform::RecordingAnalyticsClient::instance(); }

namespace platform {

RecordingAnalyticsClient* RecordingAnalyticsClient::instance() {
    // Built on the first call and kept until the process exits, so each caller adds to the same
    // record.
    static RecordingAnalyticsClient client;
    return &client;
}

void RecordingAnalyticsClient::start(const std::string& applicationKey, int32_t reportPolicy,
                                     const std::string& channelId) {
    calls_.push_back("start policy " + std::to_string(reportPolicy) + " channel " + channelId +
                     (applicationKey.empty() ? " no key" : " key given"));
}

void RecordingAnalyticsClient::event(const std::string& name) { calls_.push_back("event " + name); }

}  // namespace platform
}  // namespace wren
