/*
 * Plays effects declared in XML whose source is a scene node or a particle emitter, and checks
 * what a play does to the scene tree. The fixture writes the image, the animation library and the
 * node files, builds the scene and then loads the effects, because the later steps refer to the
 * earlier files. An effect puts its source's node under the root when it starts and takes it off
 * again when it finishes or is freed. Two clocks are driven by hand: effects_->onTimer steps the
 * effects and tick steps the scene, and the particle checks depend on which runs first.
 */
#include "Kestrel/src/scene/NodeEffectSource.h"

#include <gtest/gtest.h>

#include <string>

#include "Kestrel/src/scene/ParticleEffectSource.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "Kestrel/src/scene/StaticTextNode.h"
#include "tests/Kestrel/src/scene/EffectFixture.h"

namespace kestrel {
namespace {

using test::capturedStderr;

// One pass through the set lasts 200 ms, two frames of 100 ms. The one image it names is dot.png,
// which SetUp writes.
const char* const kLibrary = R"(<AnimationLib><set id="pop">
  <frame file="dot.png" time="100" v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0" p0="0, 0" p1="0, 1" p2="1, 1" p3="1, 0"/>
  <frame time="100" v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0" p0="0, 0" p1="0, 1" p2="1, 1" p3="1, 0"/>
</set></AnimationLib>)";

// Entries with num="2" have a second instance, which the tests play to show that it owns a
// separate node. The entry "nothing" has a source without content, "lost" names a file that SetUp
// does not write, and "wrong" names a file that holds a sprite where an emitter is expected.
const char* const kNodes = R"(<effects><EffectList>
  <e name="number" num="2"><source type="node2d" name="score" z="5" layer="3">
    <text font="fonts/none.ttf" size="24" color="255,0,0,255" shadow="1"/></source>
    <affector type="Scale" start="1, 1" end="2, 2" time="100"/></e>
  <e name="pop" num="2"><source type="node2d" name="pop"><sprite ref="datafiles/scene/nodes/pop.x" loop="1"/></source></e>
  <e name="nothing"><source type="node2d" name="n"/></e>
  <e name="sparks" num="2"><source type="Particle" file="datafiles/scene/nodes/sparks.x"/>
    <affector type="Null" time="40"/></e>
  <e name="lost"><source type="Particle" file="datafiles/scene/nodes/missing.x"/></e>
  <e name="wrong"><source type="Particle" file="datafiles/scene/nodes/pop.x"/></e>
</EffectList></effects>)";

class EffectSourceTest : public test::EffectTest {
protected:
    // The base SetUp may skip the test, but that only marks it, so this override has to return by
    // itself before it touches the scene. A failed ASSERT in here keeps the test body from
    // running.
    void SetUp() override {
        test::EffectTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(write("datafiles/scene/anims.xml", kLibrary));
        ASSERT_TRUE(write("datafiles/scene/dot.png", test::solidPng(2, 2, 200, 200, 200)));
        manager_ = initScene({"anims.xml"});
        ASSERT_NE(manager_, nullptr);
        ASSERT_TRUE(write("datafiles/scene/nodes/pop.x", R"(<n t="scene2d.sprite" id="pop" layer="1">
            <sprite v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0"><animation ref="pop"/></sprite></n>)"));
        // The life range has equal ends, so a spark lives for exactly 100 ms and the tick counts
        // in the particle test are predictable.
        ASSERT_TRUE(write("datafiles/scene/nodes/sparks.x", R"(<p t="scene2d.particle" id="sparks" layer="0">
            <emitor life="0" numPerMs="5"><ParticleLifeRange min="100" max="100"/></emitor>
            <ParitlceInfo poolSize="4"><node t="scene2d.node" id="spark"/></ParitlceInfo></p>)"));
        // A failing ASSERT leaves just the lambda, which is enough because nothing follows it in
        // SetUp.
        capturedStderr([&] { ASSERT_TRUE(loadEffects(kNodes)); });
    }
    Effect* play(const char* name) { return effects_->newEffect(std::string(name)); }
    Node2D* root() { return manager_->rootNode(); }
};

TEST_F(EffectSourceTest, ATextSourceShowsItsNodeWhileItPlays) {
    Effect* effect = play("number");
    ASSERT_NE(effect, nullptr);
    // Both casts are unchecked and rest on the XML: a node2d source with a text child holds a
    // StaticTextNode.
    auto* source = static_cast<NodeEffectSource*>(effect->source());
    auto* text = static_cast<StaticTextNode*>(source->getNode());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getType(), Node2D::KIND_TEXT);
    EXPECT_EQ(text->getZ(), 5);
    EXPECT_EQ(text->getLayer(), 3);
    EXPECT_EQ(text->getColor(), ColorI::Red);
    EXPECT_EQ(text->getTransformCount(), 4) << "scale, rotation, position, offset";
    EXPECT_EQ(text->getParent(), root()) << "started at once";

    effect->source()->setText("+25");
    EXPECT_EQ(text->getText(), "+25");
    effect->setPosition({2, 3});
    effect->setRotation(90);
    effect->source()->setOffset({1, 0});
    effect->update(50);
    EXPECT_EQ(effect->source()->getPosition(), Vector2F(2, 3));
    EXPECT_EQ(effect->source()->getRotation(), 0.0f) << "answers 0 whatever it holds";
    // Scale 1, a quarter turn, then to (2, 3) and on by the offset: the origin lands at (3, 3).
    const Vector2F origin = text->getWorldTransform().origin();
    // Scaling and turning leave a point at the origin where it is, so only the two moves count: 2
    // + 1 = 3 and 3 + 0 = 3. The offset is added unturned; rotated by 90 degrees as well, it would
    // have ended at (2, 4).
    EXPECT_NEAR(origin.x, 3.0f, 1e-5f);
    EXPECT_NEAR(origin.y, 3.0f, 1e-5f);
    effects_->freeEffect(effect);
    EXPECT_EQ(text->getParent(), nullptr);

    // The other instance has a text node of its own with the same look.
    Effect* first = play("number");
    ASSERT_NE(first, effect) << "the freed one went to the back";
    auto* copy = static_cast<StaticTextNode*>(static_cast<NodeEffectSource*>(first->source())->getNode());
    ASSERT_NE(copy, text);
    // Searching backwards from index 0 can match at the very start or not at all, so this is a
    // prefix test. The rest of the copy's name is left open.
    EXPECT_EQ(copy->getName().rfind("score_", 0), 0u) << copy->getName();
    EXPECT_EQ(copy->getColor(), ColorI::Red);
    EXPECT_EQ(copy->getZ(), 5);
    EXPECT_EQ(copy->getLayer(), 3);
}

TEST_F(EffectSourceTest, ASpriteSourcePlaysFromItsFirstFrameUntilItStops) {
    Effect* effect = play("pop");
    ASSERT_NE(effect, nullptr);
    auto* sprite = static_cast<SpriteNode*>(static_cast<NodeEffectSource*>(effect->source())->getNode());
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isPlaying());
    EXPECT_EQ(sprite->getPlayCount(), 1);
    int ticks = 0;
    // Five rounds of 40 ms cover the 200 ms of the two frames. The limit of 20 rounds ends the
    // loop with a failed check instead of a hang if the effect does not stop.
    while (effects_->activeCount() > 0 && ticks < 20) {
        effects_->onTimer(40);
        tick(40);
        ++ticks;
    }
    EXPECT_GE(ticks, 5) << "two frames of 100 ms play first";
    EXPECT_LT(ticks, 20);
    EXPECT_EQ(sprite->getParent(), nullptr) << "stopped with its effect";

    // The other instance loaded its own node from the file.
    Effect* other = play("pop");
    ASSERT_NE(other, effect);
    EXPECT_NE(static_cast<NodeEffectSource*>(other->source())->getNode(), sprite);
    EXPECT_EQ(static_cast<NodeEffectSource*>(other->source())->getFile(), "datafiles/scene/nodes/pop.x");

    // Without a node there is nothing to wait for.
    Effect* nothing = play("nothing");
    EXPECT_EQ(static_cast<NodeEffectSource*>(nothing->source())->getNode(), nullptr);
    // A false return means the effect is done, here at its very first update.
    EXPECT_FALSE(nothing->update(40));
}

TEST_F(EffectSourceTest, AParticleSourceRestartsItsEmitterWhereTheEffectIs) {
    Effect* effect = play("sparks");
    ASSERT_NE(effect, nullptr);
    auto* source = static_cast<ParticleEffectSource*>(effect->source());
    ParticleNode* emitter = source->getParticleNode();
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->getParent(), root());
    EXPECT_TRUE(emitter->getVisible()) << "started at once";
    // The effect is already running, so the new position reaches the emitter with the next
    // onTimer. That call has to come before tick, or the sparks would be emitted before the
    // emitter stands at x = 4.
    effect->setPosition({4, -1});
    // The emitter's tick emits; the effect waits for its track and then for the
    // sparks to die.
    effects_->onTimer(40);
    EXPECT_NEAR(emitter->getWorldTransform().origin().x, 4.0f, 1e-5f);
    tick(40);
    ASSERT_EQ(emitter->liveParticles().size(), 2u);
    EXPECT_NEAR(emitter->liveParticles().front()->node->getWorldTransform().origin().x, 4.0f, 1e-5f);
    effects_->onTimer(40);
    EXPECT_EQ(effects_->activeCount(), 1u);
    // Three more ticks add 120 ms, longer than the 100 ms a spark lives. The effect timer stands
    // still meanwhile, so the effect learns of the dead sparks in the calls below.
    for (int i = 0; i < 3; ++i) tick(40);
    EXPECT_TRUE(emitter->isFinished());
    effects_->onTimer(40);  // the track runs out
    EXPECT_EQ(effects_->activeCount(), 1u);
    // Running out of track still leaves the effect active for that pass. It takes this further one
    // to end it, hide the emitter and take it out of the tree.
    effects_->onTimer(40);
    EXPECT_EQ(effects_->activeCount(), 0u);
    EXPECT_EQ(emitter->getParent(), nullptr);
    EXPECT_FALSE(emitter->getVisible());

    // A clone has an emitter of its own; without one (a missing file, a node that
    // is not an emitter) an effect plays until it is freed.
    Effect* other = play("sparks");
    ASSERT_NE(other, effect);
    EXPECT_NE(static_cast<ParticleEffectSource*>(other->source())->getParticleNode(), emitter);
    for (const char* name : {"lost", "wrong"}) {
        Effect* orphan = play(name);
        ASSERT_NE(orphan, nullptr) << name;
        EXPECT_EQ(static_cast<ParticleEffectSource*>(orphan->source())->getParticleNode(), nullptr) << name;
        // The updates are made directly and add up to 200 ms, with a true return each time:
        // without an emitter nothing reports an end.
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(orphan->update(40)) << name;
    }
}

}  // namespace
}  // namespace kestrel
