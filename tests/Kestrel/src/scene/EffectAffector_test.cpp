#include "Kestrel/src/scene/EffectAffectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Kestrel/src/scene/BillboardEffectSource.h"
#include "tests/Kestrel/src/scene/EffectFixture.h"

namespace kestrel {
namespace {

// One billboard set and one effect per track kind; each effect is its one affector
// on a billboard, whose state shows what the affector applied.
const char* const kTracks = R"(<effects>
  <SourceList><s type="billboard" name="dots" file="tex/white.png" num="64"><texcoord value="0, 0, 1, 1"/></s></SourceList>
  <EffectList>
    <e name="frames"><source type="Billboard" name="dots"/><affector type="Frame" start="0" end="4" time="400"/></e>
    <e name="frames twice"><source type="Billboard" name="dots"/><affector type="Frame" start="0" end="4" time="400" loop="1"/></e>
    <e name="short frames"><source type="Billboard" name="dots"/><affector type="Frame" start="0" end="4" time="100" loop="1"/></e>
    <e name="delayed frames"><source type="Billboard" name="dots"/><affector type="Frame" start="2" end="4" time="100" delay="150"/></e>
    <e name="instant"><source type="Billboard" name="dots"/><affector type="Frame" start="1" end="3"/></e>
    <e name="move"><source type="Billboard" name="dots"/><affector type="Translate" start="0, 0" end="100, 0" time="1000"/></e>
    <e name="stay"><source type="Billboard" name="dots"/><affector type="Translate" start="5, 5" end="5, 5" time="300"/></e>
    <e name="throw"><source type="Billboard" name="dots"/><affector type="Translate" start="0, 0" end="100, 0" time="1000" track="throw" height="40"/></e>
    <e name="beam"><source type="Billboard" name="dots"/><affector type="Stretch" size="2, 0.5" time="100"/></e>
    <e name="fade"><source type="Billboard" name="dots"/><affector type="Color" start="255,255,255,255" end="255,255,255,0" time="100"/></e>
    <e name="turn"><source type="Billboard" name="dots"/><affector type="Rotation" start="0" end="90" time="100"/></e>
    <e name="grow"><source type="Billboard" name="dots"/><affector type="Scale" start="1, 1" end="3, 5" time="100"/></e>
  </EffectList>
</effects>)";

class EffectAffectorTest : public test::EffectTest {
protected:
    void SetUp() override {
        test::EffectTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(write("tex/white.png", test::solidPng(2, 2, 255, 255, 255)));
        ASSERT_TRUE(loadEffects(kTracks));
    }
    Effect* play(const char* name) {
        Effect* effect = effects_->newEffect(std::string(name));
        EXPECT_NE(effect, nullptr) << name;
        return effect;
    }
    static EffectAffector* track(Effect* effect) { return effect->affectors().at(0).get(); }
    static Billboard* billboard(Effect* effect) {
        return static_cast<BillboardEffectSource*>(effect->source())->getBillboard();
    }
    // The frames applied by steps of `ms`, until the track reports it was done.
    static std::vector<int> frames(Effect* effect, uint32_t ms) {
        std::vector<int> applied;
        for (int i = 0; i < 20 && track(effect)->step(effect, ms); ++i) applied.push_back(billboard(effect)->getFrame());
        return applied;
    }
};

TEST_F(EffectAffectorTest, RunsLoopsAndDelaysOfAFrameTrack) {
    struct Case {
        const char* effect;
        uint32_t ms;
        std::vector<int> frames;
    } cases[] = {
        // The first step starts the run; 400 is not past the time, 500 ends it.
        {"frames", 100, {0, 1, 2, 3, 4, 4}},
        // At 500 the second run begins with the 100 ms overshoot.
        {"frames twice", 100, {0, 1, 2, 3, 4, 1, 2, 3, 4, 4}},
        // A tick longer than the run ends on the last frame, not past it.
        {"short frames", 250, {0, 4, 4}},
        // The delay's overshoot is dropped: the run starts from 0 at 200.
        {"delayed frames", 100, {2, 2, 4, 4}},
        // Without a time the run completes at once.
        {"instant", 100, {1, 3}},
    };
    for (const Case& c : cases) {
        Effect* effect = play(c.effect);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(frames(effect, c.ms), c.frames) << c.effect;
        EXPECT_EQ(track(effect)->getState(), EffectAffector::DONE) << c.effect;
        // A restart of the effect runs the track again, loops included.
        effect->restart(1);
        EXPECT_EQ(frames(effect, c.ms), c.frames) << c.effect << ", again";
    }
}

TEST_F(EffectAffectorTest, TheFirstStepShowsTheSource) {
    Effect* effect = play("delayed frames");
    billboard(effect)->setVisible(false);
    track(effect)->step(effect, 100);
    EXPECT_FALSE(billboard(effect)->getVisible()) << "still waiting";
    track(effect)->step(effect, 100);
    EXPECT_TRUE(billboard(effect)->getVisible());
}

TEST_F(EffectAffectorTest, EachKindWritesItsProperty) {
    struct Case {
        const char* effect;
        float progress;
        Vector2F offset;
        Vector2F size;
        float rotation;
        int alpha;
    } cases[] = {
        {"move", 0.25f, {25, 0}, {1, 1}, 0, 255},
        // The arc's peak, half its height above the line.
        {"throw", 0.5f, {50, 20}, {1, 1}, 0, 255},
        // Half the target's length along x, half way to it.
        {"beam", 0.5f, {15, 20}, {25, 0.5f}, 0, 255},
        {"fade", 0.5f, {0, 0}, {1, 1}, 0, 127},
        {"turn", 0.5f, {0, 0}, {1, 1}, 45, 255},
        {"grow", 0.5f, {0, 0}, {2, 3}, 0, 255},
    };
    auto* beam = static_cast<StretchAffector*>(track(play("beam")));
    EXPECT_FLOAT_EQ(beam->getLength(), 1.0f) << "until a target is set";
    effects_->freeAll();
    for (const Case& c : cases) {
        Effect* effect = play(c.effect);
        ASSERT_NE(effect, nullptr);
        effect->setTarget({30, 40});
        if (std::string(c.effect) == "move" || std::string(c.effect) == "throw") effect->setTarget({100, 0});
        track(effect)->apply(effect, c.progress);
        EXPECT_EQ(effect->source()->getOffset(), c.offset) << c.effect;
        EXPECT_EQ(effect->source()->getSize(), c.size) << c.effect;
        EXPECT_FLOAT_EQ(effect->source()->getRotation(), c.rotation) << c.effect;
        EXPECT_EQ(effect->source()->getColor().a, c.alpha) << c.effect;
    }
    EXPECT_FLOAT_EQ(beam->getLength(), 50.0f) << "the same instance, aimed at (30, 40)";
}

TEST_F(EffectAffectorTest, AThrowTurnsTheEffectAlongItsPath) {
    Effect* effect = play("throw");
    EffectAffector* arc = track(effect);
    arc->apply(effect, 0.0f);
    arc->apply(effect, 0.25f);
    // From (0, 0) to (25, 15): up and to the right, plus a quarter turn.
    EXPECT_NEAR(effect->worldRotation(), float(std::atan2(15.0, 25.0) * 180.0 / 3.14159265358979) + 90.0f, 1e-3f);
    arc->apply(effect, 0.9f);
    // Coming down to (90, 7.2): the angle counts on past a full turn.
    EXPECT_NEAR(effect->worldRotation(), float(360.0 + std::atan2(-7.8, 65.0) * 180.0 / 3.14159265358979) + 90.0f,
                1e-3f);
}

TEST_F(EffectAffectorTest, ATranslateKeepsItsSpeedWhenReaimed) {
    Effect* effect = play("move");
    auto* move = static_cast<TranslateAffector*>(track(effect));
    EXPECT_FLOAT_EQ(move->getTimePerDistance(), 10.0f);
    effect->setTarget({0, 50});
    EXPECT_EQ(move->getTime(), 500);

    // A track that goes nowhere has no speed: re-aimed it takes no time and ends at
    // once rather than dividing by nothing.
    Effect* stay = play("stay");
    auto* still = static_cast<TranslateAffector*>(track(stay));
    EXPECT_FLOAT_EQ(still->getTimePerDistance(), 0.0f);
    stay->setTarget({10, 10});
    EXPECT_EQ(still->getTime(), 0);
    EXPECT_TRUE(still->step(stay, 50));
    EXPECT_TRUE(still->step(stay, 50));
    EXPECT_EQ(stay->source()->getOffset(), Vector2F(10, 10));
    EXPECT_FALSE(still->step(stay, 50));
}

TEST_F(EffectAffectorTest, ClonesCopyWhatWasReadAndStartAfresh) {
    Effect* first = play("frames twice");
    frames(first, 100);
    ref_ptr<EffectAffector> copy = track(first)->clone();
    EXPECT_EQ(copy->getState(), EffectAffector::WAITING);
    EXPECT_EQ(copy->getElapsed(), 0);
    EXPECT_EQ(copy->getLoopsDone(), 0);
    EXPECT_EQ(copy->getTime(), 400);
    EXPECT_EQ(copy->getLoop(), 1);

    Effect* beam = play("beam");
    beam->setTarget({3, 4});
    ref_ptr<EffectAffector> beamCopy = track(beam)->clone();
    beamCopy->apply(beam, 1.0f);
    EXPECT_EQ(beam->source()->getOffset(), Vector2F(0, 0)) << "the target is not copied";
    EXPECT_EQ(beam->source()->getSize(), Vector2F(5, 0.5f)) << "the length is";

    EXPECT_FALSE(EffectMan::createEffectAffector("frame"));
    EXPECT_FALSE(EffectMan::createEffectAffector(nullptr));
    EXPECT_EQ(TranslateAffector::toTrackType("throw"), TranslateAffector::THROW);
    EXPECT_EQ(TranslateAffector::toTrackType("Throw"), TranslateAffector::STRAIGHT);
    EXPECT_EQ(TranslateAffector::toTrackType(nullptr), TranslateAffector::STRAIGHT);
}

}  // namespace
}  // namespace kestrel
