#include "src/scenes/engine/ParticlesScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"
#include "tests/wren/nodes/SpriteFixture.h"
#include "wren/audio/SimpleAudioEngine.h"
#include "wren/audio/linux/SimpleAudioEngine.h"
#include "wren/base/Scheduler.h"
#include "wren/nodes/ParticleSystemQuad.h"
#include "wren/platform/FileUtils.h"

namespace {

using skyfort::test::Picture;

int countIn(const Picture& picture, int x0, int y0, int x1, int y1, bool (*wanted)(std::array<uint8_t, 4>)) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) n += wanted(picture.atScene(static_cast<float>(x), static_cast<float>(y)));
    }
    return n;
}

bool warm(std::array<uint8_t, 4> c) { return c[0] > 200 && c[0] > c[1] && c[1] > c[2]; }
bool spark(std::array<uint8_t, 4> c) { return c[2] > 230 && c[1] > 200 && c[0] > 100; }

TEST(Program, ParticlesSceneShowsAFountainAndABurst) {
    ASSERT_TRUE(skyfort::test::canDraw()) << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ASSERT_TRUE(skyfort::test::runScene("particles", 120, dir.file("particles.png"), picture, errors)) << errors;
    ASSERT_EQ(picture.width, 1136);
    ASSERT_EQ(picture.height, 640);
    // The fountain rises from its emitter, warm, over the clear colour.
    EXPECT_GT(countIn(picture, 468, 40, 668, 200, warm), 1000);
    EXPECT_TRUE(warm(picture.atScene(ParticlesScene::kFountainX, ParticlesScene::kFountainY + 10)));
    // The fourth burst (frame 91) is a ring of sparks where it went off.
    const wren::Vec2 burst = ParticlesScene::burstPosition(3);
    EXPECT_GT(countIn(picture, static_cast<int>(burst.x) - 130, static_cast<int>(burst.y) - 130,
                      static_cast<int>(burst.x) + 130, static_cast<int>(burst.y) + 130, spark),
              1500);
    // Its middle is empty, and so are the corners.
    EXPECT_EQ(picture.atScene(burst.x, burst.y), skyfort::test::clearColour());
    EXPECT_EQ(picture.atScene(10, 630), skyfort::test::clearColour());
    EXPECT_EQ(picture.atScene(1125, 10), skyfort::test::clearColour());
}

class ParticlesSceneTest : public wren::test::SpriteTest {
protected:
    // The scene's files go to the test's folder, which must count among the program's
    // files: particle files name their textures, and those names are held to them.
    void SetUp() override {
        SpriteTest::SetUp();
        wren::FileUtils* files = wren::FileUtils::getInstance();
        searchPaths_ = files->getSearchPaths();
        files->addSearchPath(dir_.path());
    }
    void TearDown() override {
        wren::FileUtils::getInstance()->setSearchPaths(searchPaths_);
        wren::audio::SimpleAudioEngine::end();
        SpriteTest::TearDown();
    }

    std::vector<std::string> searchPaths_;
};

TEST_F(ParticlesSceneTest, BurstsComeWithTheirSoundAndTheMusicPlaysWhileOnStage) {
    ParticlesScene* scene = ParticlesScene::create(true, dir_.path());
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getFountain(), nullptr);
    ASSERT_NE(scene->getFountain()->getTexture(), nullptr);
    scene->onEnter();
    WrenAudio::SimpleAudioEngine* audio = WrenAudio::SimpleAudioEngine::getInstance();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    wren::Scheduler* scheduler = director_->getScheduler();
    for (int frame = 0; frame < 75; ++frame) scheduler->update(0.5f);
    EXPECT_EQ(scene->getBurstCount(), 3);
    ASSERT_EQ(scene->getBurstSounds().size(), 3u);
    for (unsigned id : scene->getBurstSounds()) {
        EXPECT_NE(id, 0x0FEEDBABu);
        EXPECT_NE(id, 0x0FEEDFACu);
    }
    // Bursts in frames 1, 31 and 61. Fixed steps: the frame's own length (half a second here) is ignored.
    EXPECT_GT(scene->getFountain()->getParticleCount(), 100);
    EXPECT_LT(scene->getFountain()->getParticleCount(), 360);
    // The first burst played out and left; the later ones are on stage.
    EXPECT_EQ(scene->getChildrenCount(), 3);
    scene->onExit();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    scene->cleanup();
}

TEST_F(ParticlesSceneTest, AnUnwritableFolderGivesNoScene) {
    ASSERT_TRUE(dir_.write("file", "x"));
    EXPECT_EQ(ParticlesScene::create(true, dir_.file("file")), nullptr);
}

}  // namespace
