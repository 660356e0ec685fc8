#pragma once

#include <string>

namespace kestrel {
class DeviceNotificationCenter;
}

class AppDelegate;

// The platform's side of the application: what the device reports (launch, going
// inactive and active, background and foreground, termination, notifications, low
// memory) turned into calls of the engine, the engine layer and the application.
// The program's shell calls it as its window and input report these; tests call it
// directly. Main thread only.
class AppController {
public:
    // Device orientations as the platform numbers them.
    static constexpr int kPortrait = 1;
    static constexpr int kPortraitUpsideDown = 2;
    static constexpr int kLandscapeRight = 3;
    static constexpr int kLandscapeLeft = 4;

    explicit AppController(AppDelegate& app) : app_(app) {}

    // Registers for remote notifications, runs the application (the game's start-up
    // or a scene), then starts the push client and gives it this device's identifier
    // as its alias. Whether a scene runs: AppDelegate::launched.
    void didFinishLaunching();
    void willResignActive();
    void didBecomeActive();
    void didEnterBackground();
    // The badge and the scheduled notifications are cleared first.
    void willEnterForeground();
    void willTerminate();
    // The token goes to the push client, never into the log.
    void didRegisterForRemoteNotifications(const std::string& token);
    void didFailToRegisterForRemoteNotifications(const std::string& error);
    // A log line; the badge and the running count go down by one.
    void didReceiveLocalNotification(const std::string& body);
    void didReceiveRemoteNotification(const std::string& payload);
    // Queued for the application, which purges textures on it.
    void didReceiveMemoryWarning();

    // The game is played in both landscape orientations only.
    static bool shouldAutorotate(int orientation);
    // The device's notification centre, registered with the engine layer for the
    // whole process.
    static kestrel::DeviceNotificationCenter* notificationCenter();

private:
    AppDelegate& app_;
};
