#pragma once

#include <string>
#include <vector>

#include "wren/platform/Analytics.h"

namespace wren::platform {

// There is no analytics service on this desktop: the stand-in notes what it was told
// and sends nothing anywhere. Of a start it keeps the policy, the channel and whether
// a key was given, never the key.
class RecordingAnalyticsClient : public AnalyticsClient {
public:
    static RecordingAnalyticsClient* instance();

    void start(const std::string& applicationKey, int32_t reportPolicy, const std::string& channelId) override;
    void event(const std::string& name) override;

    // "start policy 0 channel C key given", "event NAME", ... in the order told.
    const std::vector<std::string>& calls() const { return calls_; }
    // Forgets everything (tests).
    void reset() { calls_.clear(); }

private:
    std::vector<std::string> calls_;
};

}  // namespace wren::platform
