/*
 * Checks screen density, the accelerometer and game controller events of the Linux device layer.
 * Accelerometer samples are injected from a second thread, wait for the scheduler's next update on
 * the main thread and reach the listener turned to the interface orientation. Controller events
 * are built by hand as SDL events and go through EventPump::dispatch to the registered callbacks.
 * Scale, idiom, orientation and the shared instances belong to the whole process, so the tests
 * reset or destroy them when done.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/wren/nodes/SceneFixture.h"
#include "wren/base/EventAcceleration.h"
#include "wren/base/EventListenerAcceleration.h"
#include "wren/base/Scheduler.h"
#include "wren/nodes/Layer.h"
#include "wren/platform/Device.h"
#include "wren/platform/linux/Device.h"
#include "wren/platform/linux/EventPump.h"
#include "wren/platform/linux/GCControllerConnectionEventHandler.h"
#include "wren/platform/linux/MotionManager.h"
#include "wren/platform/linux/WRAccelerometerDispatcher.h"

namespace wren {
namespace {

// The expected values are 163 times the scale for a phone and 132 times for a tablet; idiom 5 is
// neither and gets 160. A phone at 1.5 works out as 244.5 and must give 244, not 245.
TEST(DeviceDPI, FromScaleAndIdiom) {
    const struct {
        float scale;
        int idiom;
        int dpi;
    } cases[] = {
        {2.0f, platform::kIdiomPhone, 326}, {3.0f, platform::kIdiomPhone, 489}, {1.0f, platform::kIdiomTablet, 132},
        {2.0f, platform::kIdiomTablet, 264}, {1.0f, 5, 160}, {1.5f, platform::kIdiomPhone, 244},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::dotsPerInch(c.scale, c.idiom), c.dpi) << c.scale << " x idiom " << c.idiom;
    }
}

// The first answer stands for the life of the process. It is asked for in a process of
// its own, since another test of this program (a scroll view's) may have asked first.
TEST(DeviceDPI, IsComputedOnceFromTheSettings) {
    // In this style the child runs the test program afresh for this test alone. A plain fork would
    // inherit a density that an earlier test had already computed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The answer goes to stderr because that is what EXPECT_EXIT matches, and the statement must
    // exit by itself, as returning counts as a failure. Computed anew, the second answer would be
    // 132.
    EXPECT_EXIT(
        {
            platform::setScreenScale(3.0f);
            platform::setUserInterfaceIdiom(platform::kIdiomPhone);
            const int first = Device::getDPI();
            platform::setScreenScale(1.0f);
            platform::setUserInterfaceIdiom(platform::kIdiomTablet);
            const int second = Device::getDPI();
            std::fprintf(stderr, "dpi %d then %d\n", first, second);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "dpi 489 then 489");
    // A scale of 0 and an idiom of -1 clear the settings; the scale then reads as 1.
    platform::setScreenScale(0.0f);
    platform::setUserInterfaceIdiom(-1);
    EXPECT_FLOAT_EQ(platform::screenScale(), 1.0f);
}

class AccelerometerTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        listener_ = EventListenerAcceleration::create([this](Acceleration* a, Event*) {
            heard_.push_back(*a);
            threads_.push_back(std::this_thread::get_id());
        });
        dispatcher_->addEventListenerWithFixedPriority(listener_, 1);
    }

    // The listener is removed while the base's dispatcher is still there. Destroying the shared
    // instance also takes its switch with it, so the next test starts with the accelerometer off,
    // and the orientation returns to the one the first test expects to find.
    void TearDown() override {
        dispatcher_->removeEventListener(listener_);
        platform::WRAccelerometerDispatcher::destroyInstance();
        platform::setStatusBarOrientation(platform::kOrientationLandscapeRight);
        SceneFixture::TearDown();
    }

    // A sample from the sensor's thread, then the main thread's next tick.
    void sample(double x, double y) {
        // Joining the thread before the update makes sure the sample is queued when the tick runs,
        // so no test has to wait or poll. The 0.75 and 12.5 are fixed and must arrive unchanged.
        std::thread sensor([x, y] { platform::MotionManager::injectSample({x, y, 0.75, 12.5}); });
        sensor.join();
        director_->getScheduler()->update(0.0f);
    }

    // Copies the values, since the listener is handed just a pointer. The implicit constructor
    // lets it push an Acceleration straight into heard_.
    struct Sample {
        double x, y, z, timestamp;
        Sample(const Acceleration& a) : x(a.x), y(a.y), z(a.z), timestamp(a.timestamp) {}
    };

    EventListenerAcceleration* listener_ = nullptr;
    std::vector<Sample> heard_;
    // Not cleared between orientations, unlike heard_, so the check after the loop covers the
    // samples of all cases.
    std::vector<std::thread::id> threads_;
};

TEST_F(AccelerometerTest, SamplesAreTurnedWithTheInterfaceAndArriveOnTheMainThread) {
    // With the sample (x, y) = (0.5, 0.25), landscape right expects (-y, x) and landscape left (y,
    // -x), quarter turns in opposite directions.
    const struct {
        int orientation;
        double x, y;
        const char* name;
    } cases[] = {
        {platform::kOrientationPortrait, 0.5, 0.25, "portrait"},
        {platform::kOrientationPortraitUpsideDown, -0.5, -0.25, "upside down: a half turn"},
        {platform::kOrientationLandscapeRight, -0.25, 0.5, "landscape right"},
        {platform::kOrientationLandscapeLeft, 0.25, -0.5, "landscape left"},
        {9, 0.5, 0.25, "unknown: as it came"},
    };
    EXPECT_EQ(platform::statusBarOrientation(), platform::kOrientationLandscapeRight);
    Device::setAccelerometerEnabled(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heard_.clear();
        platform::setStatusBarOrientation(c.orientation);
        testing::internal::CaptureStdout();
        sample(0.5, 0.25);
        const std::string logged = testing::internal::GetCapturedStdout();
        ASSERT_EQ(heard_.size(), 1u);
        EXPECT_DOUBLE_EQ(heard_[0].x, c.x);
        EXPECT_DOUBLE_EQ(heard_[0].y, c.y);
        EXPECT_DOUBLE_EQ(heard_[0].z, 0.75);
        EXPECT_DOUBLE_EQ(heard_[0].timestamp, 12.5);
        // The text searched for must match the logged message letter by letter. It has to appear
        // for orientation 9 and stay away for the known ones.
        EXPECT_EQ(logged.find("unknow orientation") != std::string::npos, c.orientation == 9);
    }
    for (std::thread::id id : threads_) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(AccelerometerTest, OnlyWhileSwitchedOn) {
    sample(0.1, 0.1);
    EXPECT_TRUE(heard_.empty());
    // The interval is taken over even though the accelerometer is still off.
    Device::setAccelerometerInterval(0.05f);
    EXPECT_FLOAT_EQ(platform::WRAccelerometerDispatcher::sharedAccelerometerDispather()->accelerometerInterval(), 0.05f);
    Device::setAccelerometerEnabled(true);
    sample(0.1, 0.1);
    EXPECT_EQ(heard_.size(), 1u);
    // A sample already queued when the switch goes off is dropped.
    platform::MotionManager::injectSample({1, 1, 1, 1});
    Device::setAccelerometerEnabled(false);
    director_->getScheduler()->update(0.0f);
    sample(0.1, 0.1);
    EXPECT_EQ(heard_.size(), 1u);
}

// A layer switches the device's accelerometer with its own listener.
TEST_F(AccelerometerTest, LayersSwitchTheDevice) {
    Scene* scene = runScene();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    auto* dispatcher = platform::WRAccelerometerDispatcher::sharedAccelerometerDispather();
    EXPECT_FALSE(dispatcher->isAccelerometerEnabled());
    layer->setAccelerometerEnabled(true);
    EXPECT_TRUE(dispatcher->isAccelerometerEnabled());
    layer->setAccelerometerInterval(0.02);
    EXPECT_FLOAT_EQ(dispatcher->accelerometerInterval(), 0.02f);
    layer->setAccelerometerEnabled(false);
    EXPECT_FALSE(dispatcher->isAccelerometerEnabled());
    layer->setAccelerometerInterval(0.5);  // off: not passed on
    // Device::setAccelerometerInterval works while off, as the test above shows, so it is the
    // layer that holds the 0.5 back.
    EXPECT_FLOAT_EQ(dispatcher->accelerometerInterval(), 0.02f);
}

TEST(GameControllers, ConnectAndDisconnectReachTheirCallbacks) {
    std::vector<std::string> heard;
    auto* handler = platform::GCControllerConnectionEventHandler::getInstance();
    // The callbacks refer to the local vector, so the handler must be destroyed before this test
    // returns.
    handler->observerConnection(
        [&heard](const platform::GameController& c) { heard.push_back("+" + std::to_string(c.which)); },
        [&heard](const platform::GameController& c) { heard.push_back("-" + std::to_string(c.which)); });
    platform::EventPump pump;
    SDL_Event event{};
    event.type = SDL_CONTROLLERDEVICEADDED;
    // In SDL this number is a device index for an added controller but an instance id for a
    // removed one, so the two events need not agree.
    event.cdevice.which = 0;
    pump.dispatch(event);
    event.type = SDL_CONTROLLERDEVICEREMOVED;
    event.cdevice.which = 7;
    pump.dispatch(event);
    EXPECT_EQ(heard, (std::vector<std::string>{"+0", "-7"}));
    platform::GCControllerConnectionEventHandler::destroyInstance();
    // With the handler gone the pump must still accept the event, and nobody hears it.
    pump.dispatch(event);
    EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
}  // namespace wren
