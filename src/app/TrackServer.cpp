/*
 * Passes analytics calls on to the platform's client through a single shared instance, which keeps
 * no state of its own between calls.
 */
#include "src/app/TrackServer.h"

#include "wren/platform/Analytics.h"

TrackServer* TrackServer::instance() {
    static TrackServer server;
    return &server;
}

void TrackServer::start(const std::string& applicationKey, const std::string& channelId) {
    wren::getAnalyticsClient()->start(applicationKey, 0, channelId);
}

void TrackServer::trackEvent(const char* name) {
    if (name) wren::getAnalyticsClient()->event(name);
}
