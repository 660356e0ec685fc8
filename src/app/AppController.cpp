/*
 * Passes what the device reports on to the application object, the director, the push client, the
 * notification centre or the engine layer, and keeps no state of its own beyond the reference to
 * the application. Launch has an order to keep: the notification centre and the push registration
 * come first, then the application runs, then the push client starts and gets its alias. Later
 * reports use the centre made there.
 */
#include "src/app/AppController.h"

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/net/Network.h"
#include "Kestrel/src/os/DeviceNotificationCenter.h"
#include "src/app/AppDelegate.h"
#include "wren/base/Director.h"
#include "wren/base/Ref.h"
#include "wren/platform/PushNotifications.h"

namespace {

constexpr uint32_t kNotificationTypes = wren::PushNotificationClient::kBadge | wren::PushNotificationClient::kSound |
                                        wren::PushNotificationClient::kAlert;

}  // namespace

kestrel::DeviceNotificationCenter* AppController::notificationCenter() {
    // Built on the first call and kept until the process ends, so the returned pointer stays valid
    // for callers that hold it.
    static kestrel::DeviceNotificationCenter centre;
    return &centre;
}

void AppController::didFinishLaunching() {
    // Called for its effect: the first call constructs the centre, so that it exists before the
    // application runs.
    notificationCenter();
    wren::PushNotificationClient* push = wren::getPushNotificationClient();
    push->registerForTypes(kNotificationTypes);
    app_.run();
    push->start();
    // The alias and the client's answer stay out of the log: only the result code, and
    // that only for whoever asks for debug lines.
    push->setAlias(kestrel::Network::instance()->deviceId(), [](int32_t result) {
        kestrel::Logger::instance()->debug("push", "alias set: result %d", result);
    });
}

void AppController::willResignActive() { wren::Director::getInstance()->pause(); }

void AppController::didBecomeActive() { wren::Director::getInstance()->resume(); }

void AppController::didEnterBackground() { app_.applicationDidEnterBackground(); }

void AppController::willEnterForeground() {
    notificationCenter()->clear();
    app_.applicationWillEnterForeground();
}

void AppController::willTerminate() { app_.applicationWillTerminate(); }

void AppController::didRegisterForRemoteNotifications(const std::string& token) {
    wren::getPushNotificationClient()->registerDeviceToken(token);
}

void AppController::didFailToRegisterForRemoteNotifications(const std::string& error) {
    wren::log("remote notifications unavailable: %s", error.c_str());
}

void AppController::didReceiveLocalNotification(const std::string& body) {
    wren::log("notification: %s", body.c_str());
    notificationCenter()->notificationDelivered();
}

void AppController::didReceiveRemoteNotification(const std::string& payload) {
    wren::getPushNotificationClient()->handleRemoteNotification(payload);
}

void AppController::didReceiveMemoryWarning() { kestrel::Kestrel::postMemoryWarning(); }

bool AppController::shouldAutorotate(int orientation) {
    // Orientations 3 and 4 give true; 1, 2 and numbers outside the constants give false.
    return orientation == kLandscapeRight || orientation == kLandscapeLeft;
}
