/*
 * Checks how sprite nodes play, draw, clip, get culled and clone, by values and recorded
 * submissions and not by pixels. The fixture writes an animation library and three images, starts
 * a scene from them, and loads sprites from XML strings through the scene manager. Time passes
 * through explicit update calls in milliseconds, so the expected frames follow from plain
 * arithmetic. For drawing, a recording renderer is swapped into the manager for one draw and its
 * collected submissions are compared.
 */
#include "Kestrel/src/scene/SpriteNode.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "tests/Kestrel/src/scene/SceneFixture.h"

namespace kestrel {
namespace {

using test::capturedStderr;

// Frames without a time attribute last 200 ms in these tests, so the first set has a 600 ms
// period. In the second set both frames have time 0, which makes the range 0 ms long. The v
// corners are fractions of the sprite's own quad: on a quad from -1 to 1, a frame from 0 to 1
// covers it whole.
constexpr const char* kLibrary = R"(<AnimationLib>
  <set id="three">
    <frame file="red.png" v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0" p0="0, 0" p1="0, 1" p2="1, 1" p3="1, 0"/>
    <frame file="green.png" v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0" p0="0, 0" p1="0, 1" p2="1, 1" p3="1, 0"/>
    <frame file="blue.png" v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0" p0="0, 0" p1="0, 1" p2="1, 1" p3="1, 0"/>
  </set>
  <set id="instant">
    <frame file="red.png" time="0" v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0" p0="0, 0" p1="0, 1" p2="1, 1" p3="1, 0"/>
    <frame time="0" v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0" p0="0, 0" p1="0, 1" p2="1, 1" p3="1, 0"/>
  </set>
</AnimationLib>)";

// A 2 x 2 quad around the origin: corner 0 lower left, 1 upper left, 2 upper right,
// 3 lower right.
constexpr const char* kSprite = R"(<node t="scene2d.sprite" id="s">
  <sprite v0="-1, -1" v1="-1, 1" v2="1, 1" v3="1, -1"><animation ref="three"/></sprite></node>)";

// The helpers use manager_ unchecked and rely on SetUp having run to its end; gtest does not run
// the test body after a skip or a fatal failure there.
class SpriteNodeTest : public test::LayerTest {
protected:
    void SetUp() override {
        test::LayerTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before going on.
        if (IsSkipped()) return;
        ASSERT_TRUE(write("datafiles/scene/anims.xml", kLibrary));
        for (const char* name : {"red", "green", "blue"}) {
            // The three images have the same pixels; the tests tell frames apart by texture name.
            ASSERT_TRUE(write(std::string("datafiles/scene/") + name + ".png", test::solidPng(2, 2, 9, 9, 9)));
        }
        manager_ = initScene({"anims.xml"});
        ASSERT_NE(manager_, nullptr);
    }

    // Returns null when the manager refuses the element, which the corner test relies on. The cast
    // is unchecked, so the XML must describe a sprite.
    ref_ptr<SpriteNode> sprite(const std::string& xml = kSprite) {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(xml.c_str()));
        ref_ptr<Node2D> node = manager_->loadNode2D(doc.document_element());
        // The new reference is taken while node still holds its own, so the sprite outlives this
        // function.
        return ref_ptr<SpriteNode>(static_cast<SpriteNode*>(node.get()));
    }
    // What the sprite hands the renderer now, textures already uploaded.
    std::vector<test::Submission> draw(Node2D* node) {
        for (const char* name : {"red", "green", "blue"}) {
            TextureMan::instance()->getTexture((std::string("datafiles/scene/") + name + ".png").c_str());
        }
        test::RecordingRender recorder;
        // The recorder lives on this stack frame, so the previous renderer must be put back before
        // returning, or the manager would keep a dangling pointer.
        ISceneRender* previous = manager_->setCurrentRender(&recorder);
        node->renderAll();
        manager_->setCurrentRender(previous);
        return recorder.calls;
    }

    SceneManager* manager_ = nullptr;
};

TEST_F(SpriteNodeTest, LoadedSpritesLoopThroughTheirFrames) {
    ref_ptr<SpriteNode> s = sprite();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->frameNum(), 3);
    // Each row adds ms to the playback and gives the state after it. A frame's end still belongs
    // to that frame: 200 shows frame 0 and 201 shows frame 1. Likewise 600 still shows frame 2,
    // and only the next 50 ms wrap round to 50.
    struct Step {
        uint32_t ms;
        int frame;
        uint32_t elapsed;
    } steps[] = {{0, 0, 0}, {200, 0, 200}, {1, 1, 201}, {199, 1, 400}, {1, 2, 401}, {199, 2, 600}, {50, 0, 50}};
    for (const Step& step : steps) {
        s->update(step.ms);
        EXPECT_EQ(s->getCurFrame(), step.frame) << "at " << step.elapsed;
        EXPECT_EQ(s->getElapsed(), step.elapsed);
    }
    // Many periods in one tick wrap at once.
    s->update(6000 + 250);
    EXPECT_EQ(s->getElapsed(), 300u);
    EXPECT_EQ(s->getCurFrame(), 1);
    // Speed scales the tick.
    s->setAniSpeed(0.5f);
    // At half speed 100 ms count as 50, so 300 becomes 350.
    s->update(100);
    EXPECT_EQ(s->getElapsed(), 350u);
}

TEST_F(SpriteNodeTest, PlayCountStopsOnTheLastFrameAndRemovesAtTheNextTick) {
    ref_ptr<SpriteNode> s = sprite();
    manager_->rootNode()->addChild(s.get());
    // A loaded sprite is already playing and play is ignored then, so it must be stopped before a
    // new play count can take effect.
    s->stop();
    s->play(false, 2);
    s->setAutoRemoveAtEndFrame(true);
    // 650 is one pass of 600 and 50 into the second, so one of the two plays is left and frame 0
    // shows again.
    s->update(650);  // the first pass ends
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->getPlayCount(), 1);
    EXPECT_EQ(s->getCurFrame(), 0);
    // 50 + 600 passes the end of the last play. The elapsed time is held at 600 and not wrapped to
    // 50, which keeps frame 2 on show.
    s->update(600);  // the second does
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->getCurFrame(), 2);
    EXPECT_EQ(s->getElapsed(), 600u);
    // Reaching the end only stops the sprite; it is still attached until the ticks below.
    EXPECT_EQ(s->getParent(), manager_->rootNode());
    tick(40);  // the tick finds it stopped and hands it over
    tick(40);  // the next removes it
    EXPECT_EQ(s->getParent(), nullptr);
    EXPECT_EQ(manager_->rootNode()->childCount(), 0u);
}

// The sprite is stopped by hand and never reaches its last frame here: being stopped at an update
// is enough to hide it.
TEST_F(SpriteNodeTest, HideAtEndHidesAStoppedSprite) {
    ref_ptr<SpriteNode> s = sprite();
    s->stop();
    s->setHideAtEndFrame(true);
    s->update(10);
    EXPECT_FALSE(s->getVisible());
}

TEST_F(SpriteNodeTest, ReversePlaysTheRangeBackwards) {
    ref_ptr<SpriteNode> s = sprite();
    s->stop();
    // A play count of -1 repeats without end, as the wrap in the last step needs.
    s->play(true, -1);
    std::vector<int> shown;
    // The elapsed times are 100, 300, 500 and 700. Backwards these fall in frames 2, 1 and 0, and
    // 700 wraps to 100, which is frame 2 again.
    for (uint32_t ms : {100u, 200u, 200u, 200u}) {
        s->update(ms);
        shown.push_back(s->getCurFrame());
    }
    EXPECT_EQ(shown, (std::vector<int>{2, 1, 0, 2}));
}

TEST_F(SpriteNodeTest, StopAtAFrame) {
    ref_ptr<SpriteNode> s = sprite();
    s->stopAt(1);
    // 250 ms reach frame 1, where playback stops and the elapsed time goes back to 0 while the
    // frame stays on show. The 300 ms after it change nothing.
    s->update(250);
    EXPECT_EQ(s->getCurFrame(), 1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->getElapsed(), 0u);
    s->update(300);
    EXPECT_EQ(s->getCurFrame(), 1);
    // play does nothing while playing; stopped, it starts over.
    s->play(false, -1);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(SpriteNodeTest, ARangeThatTakesNoTimeShowsItsFirstFrameAndStops) {
    ref_ptr<SpriteNode> s = sprite(R"(<node t="scene2d.sprite" id="s">
        <sprite v0="-1, -1" v1="-1, 1" v2="1, 1" v3="1, -1"><animation ref="instant"/></sprite></node>)");
    // With a length of 0 ms there is no period to wrap by, so a looping sprite has to stop here
    // too.
    s->update(40);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->getCurFrame(), 0);
}

TEST_F(SpriteNodeTest, FramesDrawTheirPartOfTheQuadAndClipCutsCorners0And3) {
    ref_ptr<SpriteNode> s = sprite();
    s->update(0);
    std::vector<test::Submission> calls = draw(s.get());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, test::Submission::QUAD);
    EXPECT_EQ(calls[0].texture->getName().str(), "datafiles/scene/red.png");
    const std::vector<Vector2F> quad = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    EXPECT_EQ(calls[0].positions, quad);

    // Percent is the share cut off. At 0.25 the lower corners rise by a quarter of the height 2,
    // from -1 to -0.5, and their v coordinate goes from 0 to 0.25. At 0.01 and at 1.0 the quad
    // stays whole, and with clipping off the percent has no effect.
    struct Case {
        bool clip;
        float percent;
        std::vector<Vector2F> positions;
        std::vector<Vector2F> uvs;
    } cases[] = {
        // A quarter cut on the side of corners 0 and 3: they move a quarter towards 1 and 2.
        {true, 0.25f, {{-1, -0.5f}, {-1, 1}, {1, 1}, {1, -0.5f}}, {{0, 0.25f}, {0, 1}, {1, 1}, {1, 0.25f}}},
        {true, 0.01f, quad, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
        {true, 1.0f, quad, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
        {false, 0.5f, quad, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        s->setEnableClip(c.clip);
        s->setClipPercent(c.percent);
        calls = draw(s.get());
        ASSERT_EQ(calls.size(), 1u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(calls[0].positions[i].x, c.positions[i].x, 1e-5f) << c.percent << " corner " << i;
            EXPECT_NEAR(calls[0].positions[i].y, c.positions[i].y, 1e-5f) << c.percent << " corner " << i;
            // Only the v coordinate is compared, as the cut runs along y.
            EXPECT_NEAR(calls[0].uvs[i].y, c.uvs[i].y, 1e-5f) << c.percent << " corner " << i;
        }
    }

    // The next frame draws its own texture.
    s->update(250);
    calls = draw(s.get());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].texture->getName().str(), "datafiles/scene/green.png");
}

TEST_F(SpriteNodeTest, AnUnknownAnimationIsLoggedAndDrawsNothing) {
    ref_ptr<SpriteNode> s = sprite();
    // The sprite had a valid set before this call. A failed lookup drops it and does not leave the
    // old animation running.
    const std::string log = capturedStderr([&] { s->setAnimation("nope"); });
    EXPECT_NE(log.find("sprite    warn  setAnimation fail: nope"), std::string::npos) << log;
    EXPECT_EQ(s->frameSet(), nullptr);
    EXPECT_EQ(s->frameNum(), 0);
    EXPECT_TRUE(draw(s.get()).empty());
}

TEST_F(SpriteNodeTest, KeepFrameParentFollowsASpriteParentOnly) {
    const std::string child = R"(<node t="scene2d.sprite" id="c">
        <sprite keepFrameParent="1" v0="-1, -1" v1="-1, 1" v2="1, 1" v3="1, -1"><animation ref="three"/></sprite></node>)";
    ref_ptr<SpriteNode> parent = sprite();
    ref_ptr<SpriteNode> follower = sprite(child);
    ASSERT_TRUE(follower->keepsFrameParent());
    parent->addChild(follower.get());
    // 450 ms fall in frame 2, and the follower shows that frame with its own elapsed time still at
    // 0.
    parent->update(450);
    EXPECT_EQ(parent->getCurFrame(), 2);
    EXPECT_EQ(follower->getCurFrame(), 2);
    EXPECT_EQ(follower->getElapsed(), 0u) << "its own playback does not run";

    ref_ptr<Node2D> plain = manager_->createNode2D("plain", Node2D::KIND_NODE);
    ref_ptr<SpriteNode> orphan = sprite(child);
    plain->addChild(orphan.get());
    plain->update(450);
    // Under a parent that is no sprite there is no frame to copy, and its own playback does not
    // take over: 450 ms of it would have shown frame 2.
    EXPECT_EQ(orphan->getCurFrame(), 0);
}

// Counts what it is asked and answers as told.
class Culler : public ISceneRenderCull {
public:
    explicit Culler(bool answer) : answer_(answer) {}
    bool cull(Node2D* node) override {
        asked.push_back(node->getName());
        return answer_;
    }
    std::vector<std::string> asked;

private:
    // True means the node is culled, false that it is kept.
    bool answer_;
};

TEST_F(SpriteNodeTest, ACullerDecidesWhatAVisitDraws) {
    ref_ptr<SpriteNode> parent = sprite();
    ref_ptr<SpriteNode> child = sprite(R"(<node t="scene2d.sprite" id="kid">
        <sprite v0="-1, -1" v1="-1, 1" v2="1, 1" v3="1, -1"><animation ref="three"/></sprite></node>)");
    parent->addChild(child.get());
    draw(parent.get());  // uploads the textures
    struct Case {
        bool answer;
        std::vector<std::string> asked;
        size_t drawn;
    } cases[] = {
        // Kept: drawn, then asked again by the walk into the children.
        {false, {"s", "s", "kid", "kid"}, 2},
        {true, {"s"}, 0},
    };
    for (const Case& c : cases) {
        // A new culler and recorder for each case, so that names and submissions do not add up
        // across cases.
        Culler culler(c.answer);
        test::RecordingRender recorder;
        ISceneRender* previous = manager_->setCurrentRender(&recorder);
        parent->visit(&culler);
        manager_->setCurrentRender(previous);
        EXPECT_EQ(culler.asked, c.asked) << c.answer;
        EXPECT_EQ(recorder.calls.size(), c.drawn) << c.answer;
    }
}

TEST_F(SpriteNodeTest, ASpriteElementNeedsFourCorners) {
    std::string log = capturedStderr([&] {
        // The XML itself is well formed, so the helper's parse check passes and the null result
        // comes from the corner count alone.
        EXPECT_FALSE(sprite(R"(<node t="scene2d.sprite" id="three"><sprite v0="0, 0" v1="0, 1" v2="1, 1"/></node>)"));
    });
    EXPECT_NE(log.find("sprite three refused: 3 corners"), std::string::npos) << log;
}

TEST_F(SpriteNodeTest, CloneIsASpriteInTheSameState) {
    ref_ptr<SpriteNode> s = sprite();
    s->update(250);
    s->setColor(ColorI(1, 2, 3, 4));
    ref_ptr<Node2D> copy = s->clone(false);
    ASSERT_EQ(copy->getType(), Node2D::KIND_SPRITE);
    auto* c = static_cast<SpriteNode*>(copy.get());
    EXPECT_EQ(c->getCurFrame(), 1);
    EXPECT_EQ(c->getElapsed(), 250u);
    // The same pointer: the clone shares the frame set and does not copy it.
    EXPECT_EQ(c->frameSet(), s->frameSet());
    EXPECT_EQ(c->getColor(), ColorI(1, 2, 3, 4));
    // This has to be checked before the draw below, which fetches the texture.
    EXPECT_EQ(c->getTexture(), nullptr) << "fetched at its first draw";
    EXPECT_EQ(draw(c).size(), 1u);
}

}  // namespace
}  // namespace kestrel
