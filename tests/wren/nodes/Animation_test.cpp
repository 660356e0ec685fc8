/*
 * Tests frame animations from the data up to playback: delay arithmetic, the cache of named
 * animations, and the Animate action that switches a sprite's frames. The fixture loads four
 * frames from one sheet, and tests recognise what a sprite shows by its index in that list.
 * Playback is driven in two ways: through the ActionManager with ticks in seconds, or by calling
 * startWithTarget and then update with a progress from 0 to 1 over all loops. To turn progress
 * into a frame, multiply by the loop count and take the fraction within the current loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/wren/nodes/SpriteSheetFixture.h"
#include "wren/actions/ActionManager.h"
#include "wren/actions/Animate.h"
#include "wren/base/EventCustom.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/EventListenerCustom.h"
#include "wren/nodes/Animation.h"
#include "wren/nodes/AnimationCache.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/nodes/SpriteFrameCache.h"

namespace wren {
namespace {

class AnimationTest : public test::SpriteTest {
protected:
    void SetUp() override {
        test::SpriteTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself. manager_ then stays null.
        if (IsSkipped()) return;
        SpriteFrameCache* cache = SpriteFrameCache::getInstance();
        cache->addSpriteFramesWithFile(test::writeSheet(dir_, "anim", 2));
        // The order matters, since the tests refer to these frames by index: red 0, flip 1,
        // trimmed 2, rot 3.
        for (const char* name : {"red", "flip", "trimmed", "rot"}) frames_.pushBack(cache->getSpriteFrameByName(name));
        manager_ = new ActionManager();
    }
    void TearDown() override {
        // TearDown also runs for a skipped test, when there is no manager to release. The release
        // gives up the reference that came from new.
        if (manager_) manager_->release();
        frames_.clear();
        test::SpriteTest::TearDown();
    }

    // Index of the sheet frame the sprite shows, or -1.
    int shown(Sprite* sprite) {
        for (ssize_t i = 0; i < frames_.size(); ++i) {
            if (sprite->isFrameDisplayed(frames_.at(i))) return static_cast<int>(i);
        }
        return -1;
    }

    Vector<SpriteFrame*> frames_;
    ActionManager* manager_ = nullptr;
};

TEST_F(AnimationTest, DelayUnitsAddUp) {
    Vector<SpriteFrame*> three;
    for (int i = 0; i < 3; ++i) three.pushBack(frames_.at(i));
    Animation* animation = Animation::createWithSpriteFrames(three, 0.1f, 2);
    EXPECT_EQ(animation->getTotalDelayUnits(), 3.0f);
    // Duration is units times delay for a single pass: 3 * 0.1. The loop count of 2 is not
    // included; Animate multiplies it in.
    EXPECT_EQ(animation->getDuration(), 3 * 0.1f);
    EXPECT_EQ(animation->getLoops(), 2u);
    animation->addSpriteFrame(frames_.at(3));
    EXPECT_EQ(animation->getTotalDelayUnits(), 4.0f);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.4f);

    Animation* empty = Animation::create();
    EXPECT_EQ(empty->getLoops(), 1u);
    EXPECT_EQ(empty->getDuration(), 0.0f);

    Vector<AnimationFrame*> weighted;
    // A frame is shown for its units times the delay per unit, so at 0.1 these last 0.2, 0.05 and
    // 0.1 seconds.
    const float units[] = {2, 0.5f, 1};
    for (int i = 0; i < 3; ++i) weighted.pushBack(AnimationFrame::create(frames_.at(i), units[i], ValueMap()));
    Animation* uneven = Animation::create(weighted, 0.1f);
    EXPECT_EQ(uneven->getTotalDelayUnits(), 3.5f);

    // A copy shares its frames; a frame's copy has its own sprite frame.
    Animation* copy = uneven->clone();
    // Changing a frame through the copy shows up in the original, because both lists point to the
    // same AnimationFrame.
    copy->getFrames().at(0)->setDelayUnits(9);
    EXPECT_EQ(uneven->getFrames().at(0)->getDelayUnits(), 9.0f);
    AnimationFrame* frameCopy = uneven->getFrames().at(1)->clone();
    EXPECT_NE(frameCopy->getSpriteFrame(), uneven->getFrames().at(1)->getSpriteFrame());
    EXPECT_EQ(frameCopy->getDelayUnits(), 0.5f);
}

TEST_F(AnimationTest, CacheReplacesAndRemovesByName) {
    AnimationCache* cache = AnimationCache::getInstance();
    Animation* first = Animation::create();
    Animation* second = Animation::create();
    cache->addAnimation(first, "walk");
    cache->addAnimation(second, "walk");
    EXPECT_EQ(cache->getAnimation("walk"), second);
    cache->addAnimation(second, "walk");  // the same object again stays
    // Clearing the pool drops the temporary references, so what remains is the cache's own. A
    // count of 1 shows that adding the same object again neither freed it nor left an extra
    // reference.
    pool_.clear();
    EXPECT_EQ(cache->getAnimation("walk"), second);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    // An empty name is accepted and leaves the other entries in place.
    cache->removeAnimation("");
    EXPECT_EQ(cache->getAnimation("walk"), second);
    cache->removeAnimation("walk");
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
    EXPECT_EQ(cache->getAnimation("never"), nullptr);
}

TEST_F(AnimationTest, AnimateShowsEachFrameInTurnOverItsLoops) {
    Animation* animation = Animation::createWithSpriteFrames(frames_, 0.1f, 2);
    Animate* animate = Animate::create(animation);
    // 4 frames * 0.1 seconds * 2 loops.
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.8f);
    // The point within one loop at which each frame begins, as a fraction of that loop.
    EXPECT_EQ(animate->getSplitTimes(), (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));

    // Starts on the last frame, so the switch to frame 0 on the first tick can be seen.
    Sprite* sprite = Sprite::createWithSpriteFrame(frames_.at(3));
    manager_->addAction(animate, sprite, false);
    std::vector<int> seen;
    manager_->update(0.1f);  // first tick: progress 0
    seen.push_back(shown(sprite));
    // Each tick adds 1/8 of the whole, a quarter of a loop. Tick 4 reaches progress 0.5 and wraps
    // to frame 0; tick 8 reaches 1, where the last frame stays instead of wrapping again.
    for (int i = 0; i < 8; ++i) {
        manager_->update(0.1f);
        seen.push_back(shown(sprite));
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 3}));
    // The manager drops the target's entry once its action has finished.
    EXPECT_FALSE(manager_->hasEntryFor(sprite));
}

TEST_F(AnimationTest, SecondLoopStartsAgainFromTheFirstFrame) {
    Animate* animate = Animate::create(Animation::createWithSpriteFrames(frames_, 0.1f, 2));
    Sprite* sprite = Sprite::createWithSpriteFrame(frames_.at(2));
    animate->startWithTarget(sprite);
    // 0.45 * 2 loops = 0.9 of the first loop, past the 0.75 where frame 3 begins.
    animate->update(0.45f);
    EXPECT_EQ(shown(sprite), 3);
    // 0.5 * 2 = 1.0 is exactly the start of the second loop, so the frame index has to go back to
    // 0 before frames are picked.
    animate->update(0.5f);
    EXPECT_EQ(animate->getExecutedLoops(), 1u);
    EXPECT_EQ(animate->getNextFrame(), 1);
    EXPECT_EQ(shown(sprite), 0);
}

TEST_F(AnimationTest, FramesWithUserInfoAreAnnouncedEachTimeTheyShow) {
    Vector<AnimationFrame*> list;
    for (ssize_t i = 0; i < 4; ++i) {
        ValueMap info;
        // Frames 0 and 3 keep an empty map, and a frame with an empty map sends no event.
        if (i == 1 || i == 2) info["step"] = Value(static_cast<int>(i));
        list.pushBack(AnimationFrame::create(frames_.at(i), 1, info));
    }
    Animate* animate = Animate::create(Animation::create(list, 0.1f, 2));
    Sprite* sprite = Sprite::createWithSpriteFrame(frames_.at(0));

    std::vector<int> announced;
    // Keeps the pointers just to compare their identity below.
    std::vector<EventCustom*> events;
    EventListenerCustom* listener = director_->getEventDispatcher()->addCustomEventListener(
        Animate::AnimationFrameDisplayedNotification, [&](EventCustom* event) {
            auto* info = static_cast<Animate::AnimationFrameDisplayedInfo*>(event->getUserData());
            EXPECT_EQ(info->target, sprite);
            announced.push_back(info->userInfo->at("step").asInt());
            events.push_back(event);
        });

    animate->startWithTarget(sprite);
    // 0.1 * 2 = 0.2, still short of frame 1 at 0.25.
    animate->update(0.1f);  // frame 0 only: nothing announced
    EXPECT_TRUE(announced.empty());
    animate->update(0.45f);  // passes frames 1, 2 and 3 at once: each is shown, 1 and 2 announced
    EXPECT_EQ(shown(sprite), 3);
    EXPECT_EQ(announced, (std::vector<int>{1, 2}));
    // 0.75 * 2 = 1.5, halfway through the second loop, where frame 2 begins. Its start counts as
    // reached, so both frames are announced again.
    animate->update(0.75f);  // second loop up to frame 2
    EXPECT_EQ(announced, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(events.front(), events.back());  // one event object, reused
    // The callback holds references to locals of this test, so it must be gone before they are.
    director_->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(AnimationTest, RestoreOriginalFramePutsTheFrameBackOnStop) {
    Sprite* sprite = Sprite::createWithSpriteFrame(frames_.at(3));
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore);
        // Puts the starting frame back for each pass, so the second one does not depend on how the
        // first ended.
        sprite->setSpriteFrame(frames_.at(3));
        Vector<SpriteFrame*> two;
        two.pushBack(frames_.at(0));
        two.pushBack(frames_.at(1));
        Animation* animation = Animation::createWithSpriteFrames(two, 0.1f, 1);
        animation->setRestoreOriginalFrame(restore);
        manager_->addAction(Animate::create(animation), sprite, false);
        // The animation lasts 0.2 seconds. The first tick counts as progress 0, so three ticks
        // finish it and the fourth is spare.
        for (int i = 0; i < 4; ++i) manager_->update(0.1f);
        EXPECT_FALSE(manager_->hasEntryFor(sprite));
        // Without restoring, the sprite stays on the last frame of the animation, index 1.
        EXPECT_EQ(shown(sprite), restore ? 3 : 1);
    }
}

TEST_F(AnimationTest, AnimateOnANodeThatIsNoSpriteShowsNothingAndLogsOnce) {
    Node* node = Node::create();
    Animation* animation = Animation::createWithSpriteFrames(frames_, 0.1f, 2);
    // Makes stopping try to restore a frame too, so that path is also covered on a node that is
    // not a sprite.
    animation->setRestoreOriginalFrame(true);
    testing::internal::CaptureStdout();
    manager_->addAction(Animate::create(animation), node, false);
    // Ten ticks outlast the 0.8 seconds: the action still runs to its end and is removed, though
    // it has nothing to show.
    for (int i = 0; i < 10; ++i) manager_->update(0.1f);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(manager_->hasEntryFor(node));
    // One newline means one message for the whole run, not one per tick or loop.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("not a sprite"), std::string::npos) << out;
}

TEST_F(AnimationTest, ZeroDurationShowsNothingAndReversePlaysBackwards) {
    Sprite* sprite = Sprite::createWithSpriteFrame(frames_.at(2));
    Animate* still = Animate::create(Animation::createWithSpriteFrames(frames_, 0, 1));
    still->startWithTarget(sprite);
    // With no duration there is no frame timing to follow, so neither end of the progress range
    // replaces frame 2.
    still->update(0);
    still->update(1);
    EXPECT_EQ(shown(sprite), 2);

    Animate* backwards = Animate::create(Animation::createWithSpriteFrames(frames_, 0.1f, 1))->reverse();
    backwards->startWithTarget(sprite);
    backwards->update(0);
    EXPECT_EQ(shown(sprite), 3);
    // 0.8 is past 0.75, so the fourth frame of the reversed list shows, which is index 0 of the
    // original.
    backwards->update(0.8f);
    EXPECT_EQ(shown(sprite), 0);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    // Cloning the action gives the clone an Animation object of its own, not a shared one.
    EXPECT_NE(backwards->clone()->getAnimation(), backwards->getAnimation());
}

}  // namespace
}  // namespace wren
