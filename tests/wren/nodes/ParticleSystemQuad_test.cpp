/*
 * Checks the quads that a particle system builds, the pixels they leave on screen, and how systems
 * load from property lists with named or embedded textures. Most drawing cases build a system, set
 * its emitter, call update to bring particles to life and then render, since before the first
 * update the pool holds nothing to draw. The loading cases write plists and images under dir_, add
 * a search path to the shared FileUtils, create systems by file name and compare texture pointers
 * with the cache. They hand the old search paths back at the end, because that list outlives a
 * single case.
 */
#include "wren/nodes/ParticleSystemQuad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/EmbeddedData.h"
#include "tests/wren/nodes/SpriteFixture.h"
#include "wren/base/Scheduler.h"
#include "wren/nodes/Scene.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/GLContext.h"
#include "wren/renderer/TextureCache.h"

namespace wren {
namespace {

using test::Color;

// Lays its particles out on a grid of one-point squares, one per pixel, whatever the
// simulation says, so that every drawn particle shows.
class GridSystem : public ParticleSystemQuad {
public:
    // The column count is stored before any update can place a particle. The system is
    // autoreleased, so the caller doesn't delete it, and a parent node has to take it to keep it
    // past the next clearing of the pool.
    static GridSystem* create(int total, int columns) {
        auto* system = new GridSystem();
        system->columns_ = columns;
        EXPECT_TRUE(system->initWithTotalParticles(total));
        system->autorelease();
        return system;
    }
    // The position that the simulation computed is ignored, and particleIdx_ picks the cell. With
    // 120 columns, particle 125 lands in column 5, row 1, centred on (5.5, 1.5), so its square
    // runs from 5 to 6 and from 1 to 2. The added half keeps the edges on pixel borders. Size and
    // rotation are set on the particle first because the base class builds the quad from them.
    void updateQuadWithParticle(Particle* particle, const Vec2&) override {
        particle->size = 1;
        particle->rotation = 0;
        ParticleSystemQuad::updateQuadWithParticle(
            particle, Vec2(static_cast<float>(particleIdx_ % columns_) + 0.5f,
                           static_cast<float>(particleIdx_ / columns_) + 0.5f));
    }

private:
    // Starts at 1 so that the remainder and division in updateQuadWithParticle have a nonzero
    // divisor even before create sets it.
    int columns_ = 1;
};

class ParticleSystemQuadTest : public test::SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        // A fixed seed makes values drawn from std::rand the same on each run.
        std::srand(11);
    }

    // One white point-sized texture, or the given pixels.
    Texture2D* whiteTexture() {
        // Opaque white leaves the particle's own colour unchanged when the two are multiplied, so
        // a pixel read back shows the vertex colour directly.
        test::Pixels pixels(8, 8);
        pixels.fill(0, 0, 8, 8, Color4B(255, 255, 255, 255));
        return makeTexture(pixels);
    }

    // A system of `total` particles that live long and never move, all emitted by the
    // first update, at `where`.
    ParticleSystemQuad* still(int total, const Vec2& where, float size, Texture2D* texture) {
        ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(total);
        system->setTexture(texture);
        system->setLife(100);
        // One particle per microsecond: an update of 0.01 s has time for 10,000, far more than the
        // small pools used here, so the first update fills the pool.
        system->setEmissionRate(1e6f);
        system->setDuration(ParticleSystem::DURATION_INFINITY);
        system->setSourcePosition(where);
        system->setStartSize(size);
        // This constant stands for "same as the start size", so the size does not change over the
        // life and the expected square can be worked out from `size` alone.
        system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
        system->setStartColor(Color4F(1, 1, 1, 1));
        system->setEndColor(Color4F(1, 1, 1, 1));
        return system;
    }

    // Drops z so that a corner can be compared with a Vec2 in one expectation.
    static Vec2 xy(const V3F_C4B_T2F& v) { return Vec2(v.vertices.x, v.vertices.y); }

    // A particle description written as a property list, with `extra` keys.
    std::string writeFile(const std::string& name, const ValueMap& extra) {
        ValueMap map;
        map["maxParticles"] = Value(20);
        map["emitterType"] = Value(0);
        map["particleLifespan"] = Value(1.0);
        // Applied after the defaults, so a key in `extra` replaces the default of the same name.
        for (const auto& [key, value] : extra) map[key] = value;
        const std::string path = dir_.file(name);
        // The name may hold a directory, as in "effects/a.plist", which has to exist before the
        // file can be written.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(FileUtils::getInstance()->writeToFile(map, path));
        return path;
    }
};

TEST_F(ParticleSystemQuadTest, AParticleBecomesASquareOfItsSize) {
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(2);
    ASSERT_NE(system, nullptr);
    // This particle is a local one, not taken from the pool. No update has run, so the quad is
    // written to the first slot, which is the one read below.
    Particle p;
    p.size = 10;
    p.color = Color4F(1, 0.5f, 0, 0.5f);
    system->updateQuadWithParticle(&p, Vec2(100, 50));
    // A reference into the system's quad array, so the later calls to updateQuadWithParticle show
    // through it without being fetched again.
    const V3F_C4B_T2F_Quad& q = system->getQuads()[0];
    // Half the size goes to each side of the centre: 100 - 5 = 95 and 50 - 5 = 45.
    EXPECT_EQ(xy(q.bl), Vec2(95, 45));
    EXPECT_EQ(xy(q.br), Vec2(105, 45));
    EXPECT_EQ(xy(q.tl), Vec2(95, 55));
    EXPECT_EQ(xy(q.tr), Vec2(105, 55));
    // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5, stored as 127.
    EXPECT_EQ(q.tl.colors, Color4B(255, 127, 0, 127));
    system->setOpacityModifyRGB(true);
    system->updateQuadWithParticle(&p, Vec2(100, 50));
    // With this switch on, the colour is multiplied by the opacity before scaling: red 1 * 0.5 *
    // 255 gives 127, green 0.5 * 0.5 * 255 = 63.75 gives 63. Alpha itself stays 127.
    EXPECT_EQ(q.bl.colors, Color4B(127, 63, 0, 127));
    EXPECT_EQ(q.tr.colors, Color4B(127, 63, 0, 127));

    // A positive spin turns the square clockwise: its bottom edge ends on the left.
    p.rotation = 90;
    system->updateQuadWithParticle(&p, Vec2(100, 50));
    // A clockwise quarter turn takes an offset (x, y) to (y, -x). The bottom-left offset (-5, -5)
    // becomes (-5, 5), which is (95, 55). The comparison allows a small error because the sine and
    // cosine of 90 degrees are not exact in floats.
    const struct {
        const V3F_C4B_T2F& corner;
        Vec2 expected;
        const char* name;
    } corners[] = {{q.bl, {95, 55}, "bottom-left"},
                   {q.br, {95, 45}, "bottom-right"},
                   {q.tr, {105, 45}, "top-right"},
                   {q.tl, {105, 55}, "top-left"}};
    for (const auto& c : corners) {
        EXPECT_NEAR(c.corner.vertices.x, c.expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(c.corner.vertices.y, c.expected.y, 1e-4f) << c.name;
        EXPECT_EQ(c.corner.vertices.z, 0.0f) << c.name;
    }
    EXPECT_EQ(system->getDescription(), "<ParticleSystemQuad | Tag = -1, Total Particles = 2>");
}

TEST_F(ParticleSystemQuadTest, TextureCoordinatesShowTheTextureUprightInEverySlot) {
    test::Pixels pixels(64, 64);
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(3);
    system->setTexture(makeTexture(pixels));
    for (int i = 0; i < 3; ++i) {
        // The v coordinate is 0 at the top of the image and 1 at its bottom, so the lower corners
        // carry v = 1. All three slots are checked though no particle is live: the coordinates are
        // filled in for the whole pool, not per particle.
        const V3F_C4B_T2F_Quad& q = system->getQuads()[i];
        EXPECT_EQ(q.bl.texCoords.u, 0.0f);
        EXPECT_EQ(q.bl.texCoords.v, 1.0f);
        EXPECT_EQ(q.tl.texCoords.v, 0.0f);
        EXPECT_EQ(q.br.texCoords.u, 1.0f);
        EXPECT_EQ(q.tr.texCoords.u, 1.0f);
        EXPECT_EQ(q.tr.texCoords.v, 0.0f);
    }
    // A texture that is not premultiplied: straight alpha blending.
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(system->isOpacityModifyRGB());

    // Growing the pool fills the new slots' coordinates and restarts the system.
    system->setLife(10);
    system->setEmissionRate(1000);
    // At 1000 a second, 0.1 s would allow 100 particles; the pool of three is the limit.
    system->update(0.1f);
    EXPECT_EQ(system->getParticleCount(), 3);
    system->setTotalParticles(6);
    EXPECT_EQ(system->getTotalParticles(), 6);
    EXPECT_EQ(system->getQuads()[5].br.texCoords.u, 1.0f);
    // The step is shorter than the 0.001 s between two emissions, so the old particles go and no
    // new one appears. A longer step would hide the restart behind fresh particles.
    system->update(0.0001f);
    EXPECT_EQ(system->getParticleCount(), 0);
    system->setTotalParticles(2);
    EXPECT_EQ(system->getTotalParticles(), 2);
}

TEST_F(ParticleSystemQuadTest, ARedParticleShowsRedWhereItIs) {
    ParticleSystemQuad* system = still(1, Vec2(200, 150), 20, whiteTexture());
    // Set before the first update, because a particle takes its colours when it is emitted.
    system->setStartColor(Color4F(1, 0, 0, 1));
    system->setEndColor(Color4F(1, 0, 0, 1));
    Node* root = Node::create();
    root->addChild(system);
    render(root);
    EXPECT_EQ(renderer_->getDrawnBatches(), 0);  // nothing live, nothing queued
    system->update(0.01f);
    render(root);
    EXPECT_EQ(renderer_->getDrawnBatches(), 1);
    EXPECT_EQ(rgbaAt(200, 150), (Color{255, 0, 0, 255}));
    // The 20-point square covers y from 140 to 160, so this point lies outside it and shows the
    // background.
    EXPECT_EQ(rgbaAt(200, 170), (Color{0, 0, 0, 255}));
}

TEST_F(ParticleSystemQuadTest, ASpunTextureShowsItsBottomOnTheLeft) {
    test::Pixels pixels(8, 8);
    pixels.fill(0, 0, 8, 4, Color4B(0, 255, 0, 255));  // top half green
    pixels.fill(0, 4, 8, 4, Color4B(0, 0, 255, 255));  // bottom half blue
    Texture2D* texture = makeTexture(pixels);
    const Color green{0, 255, 0, 255}, blue{0, 0, 255, 255};

    ParticleSystemQuad* upright = still(1, Vec2(300, 200), 40, texture);
    ParticleSystemQuad* spun = still(1, Vec2(500, 200), 40, texture);
    // Start and end spin are equal, so the particle holds 90 degrees for its whole life and the
    // picture does not depend on the time step.
    spun->setStartSpin(90);
    spun->setEndSpin(90);
    Node* root = Node::create();
    root->addChild(upright);
    root->addChild(spun);
    upright->update(0.01f);
    spun->update(0.01f);
    render(root);
    EXPECT_EQ(rgbaAt(300, 210), green);
    EXPECT_EQ(rgbaAt(300, 190), blue);
    // The clockwise quarter turn carries the blue bottom half to the left of the centre at x = 500
    // and the green top half to the right.
    EXPECT_EQ(rgbaAt(490, 200), blue);
    EXPECT_EQ(rgbaAt(510, 200), green);
}

// More than one renderer buffer holds: every particle still draws.
TEST_F(ParticleSystemQuadTest, TwelveThousandLiveParticlesAllDraw) {
    constexpr int kColumns = 120, kRows = 100;
    GridSystem* system = GridSystem::create(kColumns * kRows, kColumns);
    system->setTexture(whiteTexture());
    system->setLife(100);
    // In 0.01 s this rate allows 100,000 particles, enough to fill the pool of 12,000 in one
    // update.
    system->setEmissionRate(1e7f);
    system->setStartColor(Color4F(1, 1, 1, 1));
    system->setEndColor(Color4F(1, 1, 1, 1));
    Node* root = Node::create();
    root->addChild(system);
    system->update(0.01f);
    ASSERT_EQ(system->getParticleCount(), 12000);
    render(root);
    std::vector<uint8_t> rgba(static_cast<size_t>(kColumns) * kRows * 4);
    // Reading starts at the lower left corner, where GridSystem puts particle 0, so the block read
    // is exactly the 120 by 100 grid.
    glReadPixels(0, 0, kColumns, kRows, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int lit = 0;
    // Each fully white pixel counts once. As every particle has a pixel to itself, a lost batch
    // would show as a total below 12,000.
    for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] == 255 && rgba[i + 1] == 255 && rgba[i + 2] == 255;
    EXPECT_EQ(lit, 12000);
    // The first pixel right of the grid stays black, so the squares don't spill over their cells.
    EXPECT_EQ(rgbaAt(kColumns, 0), (Color{0, 0, 0, 255}));
}

// The node removes itself in its own update; nothing touches it afterwards.
TEST_F(ParticleSystemQuadTest, AnAutoRemovingSystemLeavesItsParentCleanly) {
    Scene* scene = Scene::create();
    director_->runWithScene(scene);
    // Makes the scene current before the child joins it; from here on the scheduler drives the
    // system, not direct calls to update.
    director_->setNextScene();
    ParticleSystemQuad* system = still(5, Vec2(10, 10), 4, whiteTexture());
    system->setLife(0.05f);
    system->setDuration(0.02f);
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system);
    EXPECT_EQ(scene->getChildrenCount(), 1);
    // Drops the pool's reference, so the scene's is the one that keeps the system alive. Once it
    // is removed the pointer must not be used, and the checks below ask the scene instead.
    pool_.clear();
    // Emission lasts 0.02 s and a life 0.05 s, so a handful of steps is enough. The bound of 20
    // steps ends the loop if removal never happens.
    for (int i = 0; i < 20 && scene->getChildrenCount() > 0; ++i) director_->getScheduler()->update(0.02f);
    EXPECT_EQ(scene->getChildrenCount(), 0);
    // One more step after the removal shows that the scheduler no longer calls the departed node.
    director_->getScheduler()->update(0.02f);
}

TEST_F(ParticleSystemQuadTest, TexturesAreLookedUpBesideTheFile) {
    test::Pixels red(4, 4), green(4, 4);
    red.fill(0, 0, 4, 4, Color4B(255, 0, 0, 255));
    green.fill(0, 0, 4, 4, Color4B(0, 255, 0, 255));
    std::filesystem::create_directories(dir_.file("fx"));
    std::filesystem::create_directories(dir_.file("effects"));
    ASSERT_TRUE(platform::writePNG(dir_.file("fx/star.png"), 4, 4, red.rgba.data()));
    ASSERT_TRUE(platform::writePNG(dir_.file("effects/star.png"), 4, 4, green.rgba.data()));
    ValueMap named;
    named["textureFileName"] = Value("fx/star.png");
    writeFile("effects/a.plist", named);
    writeFile("fx/a.plist", named);
    writeFile("a.plist", named);
    FileUtils* files = FileUtils::getInstance();
    // Kept so that the shared search paths can be put back once the case is done.
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->addSearchPath(dir_.path(), true);
    TextureCache* cache = director_->getTextureCache();
    // All three plists name "fx/star.png". The one in effects has its own star.png beside it, and
    // that wins over the named path. The one at the top has none beside it, so the name is
    // resolved as written.
    const struct {
        const char* file;
        const char* texture;
    } cases[] = {{"effects/a.plist", "effects/star.png"}, {"fx/a.plist", "fx/star.png"}, {"a.plist", "fx/star.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ParticleSystemQuad* system = ParticleSystemQuad::create(c.file);
        ASSERT_NE(system, nullptr);
        // The cache returns the texture it already holds for an image, so equal pointers prove
        // which of the two files was loaded.
        EXPECT_EQ(system->getTexture(), cache->addImage(c.texture));
    }
    // A texture that cannot be found is no failure: the system has none and draws nothing.
    ValueMap lost;
    lost["textureFileName"] = Value("nowhere.png");
    writeFile("lost.plist", lost);
    ParticleSystemQuad* lostSystem = ParticleSystemQuad::create("lost.plist");
    ASSERT_NE(lostSystem, nullptr);
    EXPECT_EQ(lostSystem->getTexture(), nullptr);
    files->setSearchPaths(searchPaths);
}

TEST_F(ParticleSystemQuadTest, FilesEmbeddingTheirTexturesShareTheFirst) {
    test::Pixels pixels(4, 4);
    pixels.fill(0, 0, 4, 4, Color4B(200, 100, 50, 255));
    ValueMap embedded;
    embedded["textureImageData"] =
        Value(skyfort::embedded::base64(skyfort::embedded::gzip(skyfort::embedded::encodePNG(4, 4, pixels.rgba))));
    const std::string a = writeFile("a.plist", embedded);
    const std::string b = writeFile("b.plist", embedded);
    ParticleSystemQuad* first = ParticleSystemQuad::create(a);
    ParticleSystemQuad* second = ParticleSystemQuad::create(b);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->getTexture(), nullptr);
    // The pointers are compared, not the contents: the second system takes the texture made for
    // the first instead of decoding its own copy.
    EXPECT_EQ(first->getTexture(), second->getTexture());
    EXPECT_EQ(first->getTexture()->getPixelsWide(), 4);
    EXPECT_EQ(director_->getTextureCache()->getTextureForKey(""), first->getTexture());

    ValueMap notAnImage;
    // This decodes and inflates without error but holds no image, so creation fails as a whole and
    // returns null.
    notAnImage["textureImageData"] = Value(skyfort::embedded::base64(skyfort::embedded::gzip("plain text")));
    EXPECT_EQ(ParticleSystemQuad::create(writeFile("c.plist", notAnImage)), nullptr);
    // A file that does not exist differs from one with bad data: it gives a system with an empty
    // pool, not null.
    EXPECT_EQ(ParticleSystemQuad::create(dir_.file("missing.plist"))->getTotalParticles(), 0);
}

// Particle files may arrive by download: the texture they name stays among the
// program's files. A name leading elsewhere is refused with one log line and loads
// nothing, not even the image the file embeds.
TEST_F(ParticleSystemQuadTest, TextureNamesLeadingOutOfTheProgramsFilesLoadNothing) {
    test::Pixels pixels(4, 4);
    pixels.fill(0, 0, 4, 4, Color4B(255, 0, 0, 255));
    std::filesystem::create_directories(dir_.file("data/fx"));
    std::filesystem::create_directories(dir_.file("outside"));
    ASSERT_TRUE(platform::writePNG(dir_.file("data/fx/star.png"), 4, 4, pixels.rgba.data()));
    ASSERT_TRUE(platform::writePNG(dir_.file("outside/star.png"), 4, 4, pixels.rgba.data()));
    const std::string embedded =
        skyfort::embedded::base64(skyfort::embedded::gzip(skyfort::embedded::encodePNG(4, 4, pixels.rgba)));
    FileUtils* files = FileUtils::getInstance();
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    // Only "data" is added, which leaves "outside" as a sibling that the names below try to reach.
    files->addSearchPath(dir_.file("data"), true);
    // The absolute path inside "data" shows that the place counts, not the form of the name.
    // "fx/../../outside/star.png" starts in an allowed directory and then climbs two levels, so
    // its first part alone cannot decide. The last row repeats a refused name with a valid
    // embedded image, which must not serve as a substitute.
    const struct {
        std::string name;
        bool withEmbedded;
        bool loads;
    } rows[] = {
        {"fx/star.png", false, true},
        {dir_.file("data/fx/star.png"), false, true},
        {"../outside/star.png", false, false},
        {"fx/../../outside/star.png", false, false},
        {dir_.file("outside/star.png"), false, false},
        {dir_.file("outside/star.png"), true, false},
    };
    int file = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ValueMap keys;
        keys["textureFileName"] = Value(row.name);
        if (row.withEmbedded) keys["textureImageData"] = Value(embedded);
        const std::string plist = "p" + std::to_string(file++) + ".plist";
        writeFile("data/" + plist, keys);
        // Capture surrounds just the creation, so the lines counted below come from loading this
        // one file. It is closed before the first assertion, which could leave the function.
        testing::internal::CaptureStdout();
        ParticleSystemQuad* system = ParticleSystemQuad::create(plist);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_NE(system, nullptr) << "a refused texture is no failure of the file";
        EXPECT_EQ(system->getTexture() != nullptr, row.loads);
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), row.loads ? 0 : 1) << log;
    }
    files->setSearchPaths(searchPaths);
}

// Dropping the texture, growing and shrinking the pool under live particles.
TEST_F(ParticleSystemQuadTest, ThePoolAndTheTextureMayChangeUnderLiveParticles) {
    Texture2D* texture = whiteTexture();
    ParticleSystemQuad* system = still(10, Vec2(50, 50), 4, texture);
    system->update(0.1f);
    ASSERT_EQ(system->getParticleCount(), 10);
    system->setTexture(nullptr);
    EXPECT_EQ(system->getTexture(), nullptr) << "no texture is a texture change too";
    system->setTexture(texture);
    EXPECT_EQ(system->getTexture(), texture);

    // A smaller pool under ten live particles: it is full until they die, and the
    // next update both kills the old ones and emits the new at most five.
    system->setTotalParticles(5);
    // The ten live particles exceed the new limit of five, so adding is refused, and shrinking
    // does not itself cut the live count.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(system->addParticle()) << i;
    EXPECT_EQ(system->getParticleCount(), 10);
    system->update(0.1f);
    EXPECT_LE(system->getParticleCount(), 5);
    // The previous step may leave fewer than five; after this one the old particles are gone and
    // the pool is full again.
    system->update(0.1f);
    EXPECT_EQ(system->getParticleCount(), 5);
}

}  // namespace
}  // namespace wren
