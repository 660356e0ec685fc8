#pragma once

#include <cstdint>
#include <string>

namespace wren {

// The device's usage-analytics client: started once with the application's key, a
// report policy and the distribution channel, then told of named events. It sends
// what it is told on its own. Main thread only.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;

    // The key is a secret of the application: implementations neither log nor keep it
    // beyond handing it to the service.
    virtual void start(const std::string& applicationKey, int32_t reportPolicy, const std::string& channelId) = 0;
    virtual void event(const std::string& name) = 0;
};

// The platform's client; lives for the process.
AnalyticsClient* getAnalyticsClient();

}  // namespace wren
