/*
 * Checks the texture manager's cache on a GL context: lookup by name, refusal of a second surface
 * for a name, release of surfaces nobody holds, and the report an idle timer tick makes. The
 * manager is one shared instance that outlives each test, so setup starts from empty folders and
 * an empty cache. Teardown detaches the listener before clearing, because the listener lives on a
 * test's stack and is gone by then.
 */
#include "Kestrel/src/scene/TextureMan.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "Kestrel/src/scene/TextureSurface.h"
#include "tests/Kestrel/src/scene/SceneFixture.h"

namespace kestrel {
namespace {

using test::capturedStderr;

// Counts what it is told.
class Counting : public TextureMan::Listener {
public:
    void onTextureStarted(const HashString&) override { ++started; }
    void onTextureLoaded(const HashString&) override { ++loaded; }
    void onAllTexturesLoaded() override { ++all; }
    int started = 0;
    int loaded = 0;
    int all = 0;
};

class TextureManTest : public wren::test::GLTest {
protected:
    void SetUp() override {
        wren::test::GLTest::SetUp();
        // A skip in the base's SetUp only returns from that function, so this one has to stop by
        // itself.
        if (IsSkipped()) return;
        folders_.clear();
        man_->clear();
    }
    void TearDown() override {
        man_->mListener = nullptr;
        man_->clear();
        folders_.clear();
    }

    TextureMan* man_ = TextureMan::instance();
    const test::TestFolders& folders_ = test::TestFolders::get();
};

TEST_F(TextureManTest, AMissingFileIsCachedOnceWithoutTexture) {
    ITextureSurface* first = nullptr;
    const std::string log = capturedStderr([&] { first = man_->getTexture("tex/none.png"); });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTextureId(), 0u);
    EXPECT_NE(log.find("texture file missing or empty: tex/none.png"), std::string::npos) << log;
    // The failed load left its empty surface in the cache, so asking again gives the same pointer
    // and adds no second entry.
    EXPECT_EQ(man_->getTexture(HashString("tex/none.png")), first);
    EXPECT_EQ(man_->cachedCount(), 1u);
}

TEST_F(TextureManTest, AddingASecondSurfaceForACachedNameIsRefused) {
    ASSERT_TRUE(folders_.writeBundle("tex/a.png", test::solidPng(2, 2, 9, 9, 9)));
    ITextureSurface* cached = man_->getTexture("tex/a.png");
    ref_ptr<ITextureSurface> second(new TextureSurface("tex/a.png"));
    const std::string log = capturedStderr([&] { man_->addTexture(second.get()); });
    EXPECT_NE(log.find("kestrel    error  texture man add exist texture: tex/a.png"), std::string::npos) << log;
    EXPECT_EQ(man_->getTexture("tex/a.png"), cached);
    // The count of one is this test's own ref_ptr; the manager took no reference to the surface it
    // refused.
    EXPECT_EQ(second->getRefCount(), 1);
}

TEST_F(TextureManTest, UnusedTexturesGoHeldOnesStay) {
    ASSERT_TRUE(folders_.writeBundle("tex/held.png", test::solidPng(2, 2, 1, 2, 3)));
    ASSERT_TRUE(folders_.writeBundle("tex/free.png", test::solidPng(2, 2, 4, 5, 6)));
    ref_ptr<ITextureSurface> held = man_->getTexture("tex/held.png");
    // Only the GL name is kept, not a reference, so nothing but the cache holds this surface when
    // the unused ones are removed.
    const GLuint freeName = man_->getTexture("tex/free.png")->getTextureId();
    ASSERT_NE(freeName, 0u);
    capturedStderr([&] { man_->getTexture("tex/later.png"); });  // not there yet

    man_->removeUnusedTextures();
    EXPECT_TRUE(man_->isCached("tex/held.png"));
    EXPECT_FALSE(man_->isCached("tex/free.png"));
    EXPECT_FALSE(glIsTexture(freeName)) << "its GL texture is deleted";
    EXPECT_NE(held->getTextureId(), 0u);

    // A file that was missing loads once it arrives, because its empty surface went.
    EXPECT_FALSE(man_->isCached("tex/later.png"));
    ASSERT_TRUE(folders_.writeBundle("tex/later.png", test::solidPng(2, 2, 7, 7, 7)));
    EXPECT_NE(man_->getTexture("tex/later.png")->getTextureId(), 0u);
}

TEST_F(TextureManTest, AnIdleManagerSaysSoOnEveryTick) {
    Counting listener;
    man_->mListener = &listener;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(man_->onTimer(TextureMan::kUploadPeriodMs));
    // An idle tick reports each time, not just on the change to idle: three ticks give three
    // calls.
    EXPECT_EQ(listener.all, 3);
    EXPECT_EQ(listener.loaded, 0);
}

}  // namespace
}  // namespace kestrel
