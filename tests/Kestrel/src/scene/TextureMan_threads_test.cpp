/*
 * Checks background loading: a request queues a name for the worker thread, the worker decodes the
 * file, and a later 40 ms timer tick on the test's thread uploads the result and tells the
 * listener. Because the worker runs in real time while the clock is moved by hand, tests wait in
 * decoded() before they tick. The later tests stop the worker or destroy the whole facade with
 * loads still queued, and check that the queue ends up empty.
 */
#include "Kestrel/src/scene/TextureMan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "tests/Kestrel/src/scene/SceneFixture.h"

namespace kestrel {
namespace {

using test::capturedStderr;

// Keeps the names in the order of the calls, so a test can tell a repeated notice from a single
// one as well as count them.
class Counting : public TextureMan::Listener {
public:
    void onTextureStarted(const HashString& name) override { started.push_back(name.str()); }
    void onTextureLoaded(const HashString& name) override { loaded.push_back(name.str()); }
    void onAllTexturesLoaded() override { ++all; }
    std::vector<std::string> started;
    std::vector<std::string> loaded;
    int all = 0;
};

// Background loads over the facade's task manager and 40 ms timer, with the clock
// moved by hand; only the worker runs on its own.
class TextureManAsyncTest : public test::LayerTest {
protected:
    void SetUp() override {
        test::LayerTest::SetUp();
        if (IsSkipped()) return;
        man_->mListener = &listener_;
    }
    void TearDown() override {
        // The manager outlives the fixture, so it must let go of listener_ before the rest is torn
        // down.
        man_->mListener = nullptr;
        test::LayerTest::TearDown();
    }

    // Waits (in real time) until the worker has nothing left to decode.
    bool decoded(size_t waiting) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Both counts are needed: an empty queue alone does not show that the result has been
        // handed over. The match is exact, so pass the number decoded but not yet uploaded.
        while (man_->pendingCount() != 0 || man_->decodedCount() != waiting) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    TextureMan* man_ = TextureMan::instance();
    Counting listener_;
};

TEST_F(TextureManAsyncTest, OneLoadPerNameAndTheTextureArrivesAtTheNextUploadTick) {
    ASSERT_TRUE(write("tex/a.png", test::solidPng(4, 4, 200, 0, 0)));
    man_->loadTextureAsync(HashString("tex/a.png"));
    man_->loadTextureAsync(HashString("tex/a.png"));
    // The second request finds the name already under way, so it neither starts another load nor
    // notifies again.
    EXPECT_EQ(listener_.started, std::vector<std::string>{"tex/a.png"});
    EXPECT_EQ(man_->workerCount(), 1u);
    ITextureSurface* surface = man_->getTexture("tex/a.png");
    // The request already cached an empty surface. The lookup returns that one, and the upload
    // later fills it in place, so the pointer stays good for the rest of the test.
    EXPECT_EQ(surface->getTextureId(), 0u);

    ASSERT_TRUE(decoded(1));
    EXPECT_EQ(surface->getTextureId(), 0u) << "decoded, not yet uploaded";
    // Still held back while queued or waiting: nobody else holds it, but it stays.
    man_->removeUnusedTextures();
    EXPECT_TRUE(man_->isCached("tex/a.png"));
    // 39 ms falls one short of the period; the next millisecond completes 40 and brings the
    // upload.
    tick(39);
    EXPECT_EQ(surface->getTextureId(), 0u);
    tick(1);
    EXPECT_NE(surface->getTextureId(), 0u);
    EXPECT_EQ(surface->getWidth(), 4u);
    EXPECT_EQ(listener_.loaded, std::vector<std::string>{"tex/a.png"});
    EXPECT_EQ(listener_.all, 1) << "the same tick found nothing left";
    tick(40);
    EXPECT_EQ(listener_.all, 2);
}

TEST_F(TextureManAsyncTest, AMissingFileStartsButNeverLoads) {
    capturedStderr([&] {
        man_->loadTextureAsync(HashString("tex/missing.png"));
        // A missing file still counts as one finished decode. A failed ASSERT here leaves only the
        // lambda, not the test.
        ASSERT_TRUE(decoded(1));
    });
    tick(40);
    EXPECT_EQ(listener_.started.size(), 1u);
    EXPECT_TRUE(listener_.loaded.empty());
    EXPECT_EQ(listener_.all, 1);
    EXPECT_EQ(man_->getTexture("tex/missing.png")->getTextureId(), 0u);
}

TEST_F(TextureManAsyncTest, StoppingFinishesTheQueueAndALaterLoadStartsAWorkerAgain) {
    for (int i = 0; i < 6; ++i) {
        const std::string name = "tex/q" + std::to_string(i) + ".png";
        ASSERT_TRUE(write(name, test::solidPng(8, 8, uint8_t(i), 0, 0)));
        man_->loadTextureAsync(HashString(name));
    }
    man_->stopWorkQueue();
    EXPECT_EQ(man_->workerCount(), 0u);
    EXPECT_FALSE(man_->isRunning());
    EXPECT_EQ(man_->pendingCount(), 0u) << "the worker decoded everything queued before leaving";
    EXPECT_EQ(man_->decodedCount(), 6u);
    // One tick uploads everything that is waiting, here all six.
    tick(40);
    EXPECT_EQ(listener_.loaded.size(), 6u);

    ASSERT_TRUE(write("tex/after.png", test::solidPng(2, 2, 1, 1, 1)));
    man_->loadTextureAsync(HashString("tex/after.png"));
    EXPECT_EQ(man_->workerCount(), 1u);
    EXPECT_TRUE(man_->isRunning());
    ASSERT_TRUE(decoded(1));
    tick(40);
    EXPECT_NE(man_->getTexture("tex/after.png")->getTextureId(), 0u);
}

TEST_F(TextureManAsyncTest, ALoadQueuedJustBeforeTheStopIsStillDecoded) {
    // The outcome depends on where the worker is when the stop arrives, so the sequence is
    // repeated five times.
    for (int i = 0; i < 5; ++i) {
        const std::string warm = "tex/warm" + std::to_string(i) + ".png";
        const std::string late = "tex/late" + std::to_string(i) + ".png";
        ASSERT_TRUE(write(warm, test::solidPng(2, 2, 1, 1, 1)));
        ASSERT_TRUE(write(late, test::solidPng(2, 2, 2, 2, 2)));
        man_->loadTextureAsync(HashString(warm));
        ASSERT_TRUE(decoded(1));  // the worker now idles between looks at the queue
        man_->loadTextureAsync(HashString(late));
        man_->stopWorkQueue();
        EXPECT_EQ(man_->pendingCount(), 0u) << i;
        EXPECT_EQ(man_->decodedCount(), 2u) << i;
        tick(40);
    }
    // Five rounds of two textures each.
    EXPECT_EQ(listener_.loaded.size(), 10u);
}

TEST_F(TextureManAsyncTest, ShuttingDownWaitsForTheWorker) {
    for (int i = 0; i < 8; ++i) {
        const std::string name = "tex/s" + std::to_string(i) + ".png";
        ASSERT_TRUE(write(name, test::solidPng(64, 64, 0, uint8_t(i), 0)));
        man_->loadTextureAsync(HashString(name));
    }
    // Torn down with loads still queued: nothing the worker touches may be freed
    // under it (the sanitizers would tell).
    Kestrel::destroy();
    // The manager can still be asked after the facade is gone, and must then hold neither worker,
    // surfaces nor queued names.
    EXPECT_EQ(man_->workerCount(), 0u);
    EXPECT_EQ(man_->cachedCount(), 0u);
    EXPECT_EQ(man_->pendingCount(), 0u);
}

}  // namespace
}  // namespace kestrel
