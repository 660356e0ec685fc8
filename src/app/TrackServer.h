#pragma once

#include <string>

// Forwards the scripts' usage-analytics calls to the platform's analytics client. The
// application key it is handed is passed on and neither logged nor kept.
class TrackServer {
public:
    static TrackServer* instance();
    // The scripts' name for it.
    static TrackServer* getInstance() { return instance(); }

    virtual ~TrackServer() = default;

    // Starts the client with the key, report policy 0 and the channel.
    void start(const std::string& applicationKey, const std::string& channelId);
    // Nothing for an absent name.
    void trackEvent(const char* name);

private:
    TrackServer() = default;
};
