#include "wren/renderer/TextureCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/wren/renderer/TextureCacheFixture.h"
#include "wren/base/Scheduler.h"

namespace wren {
namespace {

// One answered request: what it got, in which frame, on which thread.
struct Answer {
    Texture2D* texture = nullptr;
    int frame = -1;
    std::thread::id thread;
};

class TextureCacheAsyncTest : public test::TextureCacheTest {
protected:
    TextureCache::Callback recordInto(std::vector<Answer>& answers) {
        return [this, &answers](Texture2D* texture) {
            answers.push_back({texture, frame_, std::this_thread::get_id()});
        };
    }

    // Runs the director's scheduler frame by frame until `done`; false after a
    // generous wall-clock limit.
    bool tickUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            ++frame_;
            director_->getScheduler()->update(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void tick(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++frame_;
            director_->getScheduler()->update(1.0f / 60);
        }
    }

    int frame_ = 0;
    const std::thread::id mainThread_ = std::this_thread::get_id();
};

TEST_F(TextureCacheAsyncTest, CachedPathIsAnsweredBeforeTheCallReturns) {
    ASSERT_TRUE(bundlePng("a.png"));
    Texture2D* texture = cache_->addImage(bundlePath("a.png"));
    ASSERT_NE(texture, nullptr);

    std::vector<Answer> answers;
    cache_->addImageAsync("a.png", recordInto(answers));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].texture, texture);
    EXPECT_EQ(answers[0].frame, 0);
    EXPECT_EQ(cache_->getAsyncPendingCount(), 0);
}

TEST_F(TextureCacheAsyncTest, TwoRequestsForOnePathDecodeOnceAndAnswerOnTheMainThread) {
    ASSERT_TRUE(bundlePng("b.png", 4, 4));
    std::vector<Answer> answers;
    cache_->addImageAsync("b.png", recordInto(answers));
    cache_->addImageAsync("b.png", recordInto(answers));
    EXPECT_EQ(cache_->getAsyncPendingCount(), 2);
    EXPECT_TRUE(answers.empty());

    ASSERT_TRUE(tickUntil([&] { return answers.size() == 2; }));
    for (const Answer& answer : answers) {
        EXPECT_EQ(answer.thread, mainThread_);
        ASSERT_NE(answer.texture, nullptr);
    }
    // A second decode would have made a second, uncached texture.
    EXPECT_EQ(answers[1].texture, answers[0].texture);
    // At most one upload per frame: the second answer comes in a later frame.
    EXPECT_LT(answers[0].frame, answers[1].frame);
    EXPECT_EQ(answers[0].texture->getPixelsWide(), 4);

    // Keyed by the full path; the short name finds it through the fallback.
    EXPECT_EQ(cache_->getTextureForKey(bundlePath("b.png")), answers[0].texture);
    EXPECT_EQ(cache_->getTextureForKey("b.png"), answers[0].texture);
    EXPECT_EQ(cache_->getAsyncPendingCount(), 0);
}

TEST_F(TextureCacheAsyncTest, FailedLoadsAreAnsweredWithNullAndTheStepStops) {
    ASSERT_TRUE(dir_.write("bundle/garbage.png", "this is no image"));
    ASSERT_TRUE(oversizePng("wide.png"));
    std::vector<Answer> answers;
    for (const char* path : {"missing.png", "garbage.png", "wide.png", "garbage.png"}) {
        cache_->addImageAsync(path, recordInto(answers));
    }
    ASSERT_TRUE(tickUntil([&] { return answers.size() == 4; }));
    for (const Answer& answer : answers) {
        EXPECT_EQ(answer.texture, nullptr);
        EXPECT_EQ(answer.thread, mainThread_);
    }
    EXPECT_EQ(cache_->getAsyncPendingCount(), 0);
    EXPECT_EQ(cache_->getDescription(), "<TextureCache | Number of textures = 0>");

    // Nothing left to answer, and a later request is served as before.
    tick(3);
    EXPECT_EQ(answers.size(), 4u);
    ASSERT_TRUE(bundlePng("good.png"));
    cache_->addImageAsync("good.png", recordInto(answers));
    ASSERT_TRUE(tickUntil([&] { return answers.size() == 5; }));
    EXPECT_NE(answers[4].texture, nullptr);
    EXPECT_EQ(cache_->getAsyncPendingCount(), 0);
}

TEST_F(TextureCacheAsyncTest, UnboundRequestsStillCacheTheirTexture) {
    ASSERT_TRUE(bundlePng("quiet.png"));
    ASSERT_TRUE(bundlePng("loud.png"));
    ASSERT_TRUE(bundlePng("all.png"));
    std::vector<Answer> answers;
    cache_->addImageAsync("quiet.png", recordInto(answers));
    cache_->addImageAsync("loud.png", recordInto(answers));
    // Once the loader has drained its queue every image waits for upload.
    cache_->waitForQuit();
    cache_->unbindImageAsync("quiet.png");

    ASSERT_TRUE(tickUntil([&] { return cache_->getAsyncPendingCount() == 0; }));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].texture, cache_->getTextureForKey("loud.png"));
    EXPECT_NE(cache_->getTextureForKey("quiet.png"), nullptr);

    // A request after the loader ended starts a new one.
    cache_->addImageAsync("all.png", recordInto(answers));
    cache_->waitForQuit();
    cache_->unbindAllImageAsync();
    ASSERT_TRUE(tickUntil([&] { return cache_->getAsyncPendingCount() == 0; }));
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_NE(cache_->getTextureForKey("all.png"), nullptr);
}

TEST_F(TextureCacheAsyncTest, ReleasingTheCacheWithRequestsInFlightIsSafe) {
    ASSERT_TRUE(bundlePng("c.png"));
    ASSERT_TRUE(bundlePng("d.png"));
    int answered = 0;
    cache_->addImageAsync("c.png", [&](Texture2D*) { ++answered; });
    cache_->addImageAsync("d.png", [&](Texture2D*) { ++answered; });
    cache_->release();
    cache_ = nullptr;
    // Its per-frame step went with it.
    tick(3);
    EXPECT_EQ(answered, 0);
}

}  // namespace
}  // namespace wren
