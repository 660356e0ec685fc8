/*
 * Checks how the application controller passes platform events on to the running game: going to
 * the background, returning, terminating, memory warnings and local notifications. The fixture
 * starts the game with scripts and installs Lua functions that count their calls, then the tests
 * call the controller as the platform would and read the counts. They also look at the director,
 * the music, the badge and the texture caches. The audio and notification services are shared by
 * the whole process, so the fixture resets them both before and after a test.
 */
#include "src/app/AppController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Kestrel/src/os/DeviceNotificationCenter.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "src/app/AppDelegate.h"
#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/world/sound/SoundController.h"
#include "tests/Kestrel/src/scene/SceneFixture.h"
#include "tests/support/GameFixture.h"
#include "tests/wren/audio/AudioFixture.h"
#include "wren/audio/SimpleAudioEngine.h"
#include "wren/audio/linux/SimpleAudioEngine.h"
#include "wren/platform/linux/AudioOutput.h"
#include "wren/platform/linux/AudioPlayer.h"
#include "wren/platform/linux/AudioSession.h"
#include "wren/platform/linux/LocalNotificationsLinux.h"
#include "wren/renderer/TextureCache.h"

namespace {

using skyfort::test::GameTest;

// The game running with scripts that count how often they are told of the background
// and of the return, the platform's side over it, and sound into a loopback device.
class LifecycleTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // A skip in the base only leaves the base's own function, so this one has to stop as well
        // before it uses a game that was not started.
        if (IsSkipped()) return;
        // The audio switches are set before the scripts start, so that sound opened from then on
        // goes to the loopback device and no background thread refills the music.
        wren::platform::AudioOutput::setLoopback(true);
        wren::platform::MusicOutput::setRefillThreadEnabled(false);
        wren::platform::AudioSession::sharedInstance()->reset();
        wren::platform::RecordingNotificationService::instance()->reset();
        startWithScripts();
        // Needs the Lua state, so it follows the start of the scripts.
        defineEntries();
    }
    void TearDown() override {
        GameTest::TearDown();
        // The audio engine ends while loopback is still on; only then are the shared switches put
        // back for the tests that follow.
        wren::audio::SimpleAudioEngine::end();
        wren::platform::AudioSession::sharedInstance()->reset();
        wren::platform::AudioOutput::setLoopback(false);
        wren::platform::MusicOutput::setRefillThreadEnabled(true);
        wren::platform::RecordingNotificationService::instance()->reset();
        AppController::notificationCenter()->clear();
    }

    // Replaces both tables, so a second call also sets the counts back to zero. One test relies on
    // that after it has removed LuaEntry.
    void defineEntries() {
        runLua("told = {submit = 0, foreground = 0} LuaEntry = {} "
               "function LuaEntry.submitNotification() told.submit = told.submit + 1 end "
               "function LuaEntry.notifyAppForeground() told.foreground = told.foreground + 1 end");
    }
    // Background count first, then return count: "2,1" is two backgrounds and one return.
    std::string told() { return evalLua("told.submit .. ',' .. told.foreground"); }

    // Declared before the controller, which is constructed with it: members are built in this
    // order and destroyed in reverse.
    AppDelegate delegate_;
    AppController controller_{delegate_};
};

TEST_F(LifecycleTest, TheScriptsAreToldOnceUntilTheReturn) {
    // The heartbeat reaches the scripts once they are booted.
    GameClient::instance().boot();
    // The counter hangs on the key exactly as spelt here; the count of 1 below shows that the game
    // calls it under this name.
    runLua("beats = 0 Timer = {hearbeat = function() beats = beats + 1 end}");
    controller_.didEnterBackground();
    controller_.didEnterBackground();
    // The second event in a row is not passed on, so the count stays at 1.
    EXPECT_EQ(told(), "1,0");
    EXPECT_TRUE(static_cast<wren::DisplayLinkDirector*>(director_)->isAnimationStopped());
    controller_.willEnterForeground();
    EXPECT_EQ(told(), "1,1");
    EXPECT_FALSE(static_cast<wren::DisplayLinkDirector*>(director_)->isAnimationStopped());
    // One beat for the whole round trip, although the background event came twice.
    EXPECT_EQ(evalLua("beats"), "1");

    controller_.didEnterBackground();
    // The return made the scripts ready to be told again, so the count moves from 1 to 2.
    EXPECT_EQ(told(), "2,1");
    // Terminating after the background tells nothing more.
    controller_.willTerminate();
    EXPECT_EQ(told(), "2,1");
}

TEST_F(LifecycleTest, TerminatingTellsTheScriptsWhenTheBackgroundHadNot) {
    controller_.willTerminate();
    EXPECT_EQ(told(), "1,0");
    // The rule holds in this order too: once terminating has told the scripts, a late background
    // event adds nothing.
    controller_.didEnterBackground();
    EXPECT_EQ(told(), "1,0");
}

// Without the function nothing is told, and nothing counts as told.
TEST_F(LifecycleTest, AMissingFunctionIsSkipped) {
    // With the table gone, both events must pass without a Lua error.
    runLua("LuaEntry = nil");
    controller_.didEnterBackground();
    controller_.willEnterForeground();
    defineEntries();
    controller_.didEnterBackground();
    // Only the last event found the functions. Its count of 1 shows that the skipped round left
    // nothing behind that would hold it back.
    EXPECT_EQ(told(), "1,0");
}

TEST_F(LifecycleTest, TheMusicPausesAndComesBackOnlyWhenThePlayerHasItOn) {
    wren::test::TempDir dir;
    const std::string music = dir.file("music.wav");
    wren::test::Tone tone;
    tone.seconds = 2.0;
    ASSERT_TRUE(wren::test::writeTone(music, SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone));
    WrenAudio::SimpleAudioEngine* audio = WrenAudio::SimpleAudioEngine::getInstance();
    audio->playBackgroundMusic(music.c_str(), true);
    // Without this check the "not playing" after the background could pass for music that never
    // started.
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());

    controller_.didEnterBackground();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    controller_.willEnterForeground();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    // Switched off by the player: the return does not bring it back.
    SoundController::instance()->setPlayMusic(false);
    controller_.didEnterBackground();
    controller_.willEnterForeground();
    // The same two events brought the music back a moment ago, so the player's setting alone makes
    // the difference.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(LifecycleTest, NotificationsAndTheBadge) {
    wren::platform::RecordingNotificationService* device = wren::platform::RecordingNotificationService::instance();
    kestrel::DeviceNotificationCenter* centre = AppController::notificationCenter();
    // The centre that the engine hands out is the controller's own, so what the game schedules is
    // what the controller later clears.
    EXPECT_EQ(kestrel::NotificationCenter::get(), centre);
    centre->addNotification("troops ready", 60);
    centre->addNotification("shield ends", 120);
    // The badge is set by hand to match the two notifications added above.
    device->setBadgeNumber(2);
    ASSERT_EQ(centre->count(), 2);

    // A notification that arrives while running: a log line, the badge one lower.
    ::testing::internal::CaptureStdout();
    // The text matches the first notification, which is taken off the list: both the count and the
    // badge go from 2 to 1. The log line is written to standard output, hence the capture around
    // the call.
    controller_.didReceiveLocalNotification("troops ready");
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("troops ready"), std::string::npos) << log;
    EXPECT_EQ(device->badgeNumber(), 1);
    EXPECT_EQ(centre->count(), 1);

    // The return clears the badge and whatever was scheduled.
    controller_.didEnterBackground();
    controller_.willEnterForeground();
    EXPECT_EQ(device->badgeNumber(), 0);
    EXPECT_TRUE(device->scheduled().empty());
    EXPECT_EQ(centre->count(), 0);
    // Never below none.
    controller_.didReceiveLocalNotification("late");
    // With the badge and the list already at 0, an arrival must leave them there and not take them
    // to -1.
    EXPECT_EQ(device->badgeNumber(), 0);
    EXPECT_EQ(centre->count(), 0);
}

TEST_F(LifecycleTest, AMemoryWarningPurgesTheTextureCaches) {
    // Two images for two separate caches, the engine's and the layer's; the warning has to empty
    // both.
    writeBundle("tex/engine.png", kestrel::test::solidPng(2, 2, 1, 2, 3));
    writeBundle("tex/layer.png", kestrel::test::solidPng(2, 2, 4, 5, 6));
    wren::TextureCache* engine = director_->getTextureCache();
    ASSERT_NE(engine->addImage("tex/engine.png"), nullptr);
    kestrel::TextureMan* layer = kestrel::TextureMan::instance();
    // A texture id other than 0 shows that the image was really loaded, so its absence later means
    // it was purged.
    ASSERT_NE(layer->getTexture("tex/layer.png")->getTextureId(), 0u);
    const std::string enginePath = "tex/engine.png";
    ASSERT_NE(engine->getTextureForKey(enginePath), nullptr);

    controller_.didReceiveMemoryWarning();
    EXPECT_NE(engine->getTextureForKey(enginePath), nullptr) << "queued, not handled at once";
    // The warning is handled when the next frame runs, so the caches may be checked for emptiness
    // only after it.
    frame();
    EXPECT_EQ(engine->getTextureForKey(enginePath), nullptr);
    EXPECT_FALSE(layer->isCached("tex/layer.png"));
}

TEST_F(LifecycleTest, PlatformAnswers) {
    EXPECT_EQ(AppGame::instance()->getPlatform(), 2);
    EXPECT_EQ(AppGame::instance()->getPlatformName(), "linux");
    // Both landscape orientations are accepted and both portrait ones refused; a plain 0 is
    // refused as well.
    const struct {
        int orientation;
        bool accepted;
    } rows[] = {{AppController::kPortrait, false}, {AppController::kPortraitUpsideDown, false},
                {AppController::kLandscapeRight, true}, {AppController::kLandscapeLeft, true}, {0, false}};
    for (const auto& row : rows) EXPECT_EQ(AppController::shouldAutorotate(row.orientation), row.accepted);
}

}  // namespace
