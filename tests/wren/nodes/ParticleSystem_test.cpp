/*
 * Checks the simulation behind particle systems with nothing drawn: emission timing, the two
 * emitter modes, changes over a life, reset, reading from a dictionary and blending.
 * RecordingSystem replaces the quad-writing step with one that stores a copy of each particle and
 * its position, so a case sets up an emitter, calls update with chosen time steps and reads the
 * record or the counters. A new particle is moved on by the same update that emits it, which the
 * expected numbers rely on. The systems belong to the autorelease pool, which is cleared after
 * each case.
 */
#include "wren/nodes/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/EmbeddedData.h"
#include "wren/base/Ref.h"
#include "wren/base/Value.h"

namespace wren {
namespace {

// Simulates without drawing and keeps what each update hands on.
class RecordingSystem : public ParticleSystem {
public:
    static RecordingSystem* create(int total) {
        auto* system = new RecordingSystem();
        EXPECT_TRUE(system->initWithTotalParticles(total));
        system->autorelease();
        return system;
    }
    // Success comes back through `ok`, and the object is returned even when the dictionary was
    // refused, so callers look at `ok` before using it.
    static RecordingSystem* createWith(const ValueMap& map, bool& ok) {
        auto* system = new RecordingSystem();
        ok = system->initWithDictionary(map, "");
        system->autorelease();
        return system;
    }

    void updateQuadWithParticle(Particle* particle, const Vec2& position) override {
        // The particle is copied because its slot changes with the next update and may pass to
        // another particle.
        written.emplace_back(*particle, position);
    }
    float emitCounter() const { return emitCounter_; }

    // Grows by one entry per live particle on each update and is not emptied between updates.
    // Cases that want a single step clear it first or read the last entry.
    std::vector<std::pair<Particle, Vec2>> written;
};

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override { std::srand(7); }
    // Releases the systems created by the case, which is why none of them is deleted by hand.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }

    // A system whose particles live long enough not to die during the test.
    static RecordingSystem* longLived(int total, float rate) {
        RecordingSystem* system = RecordingSystem::create(total);
        system->setLife(100);
        system->setEmissionRate(rate);
        system->setDuration(ParticleSystem::DURATION_INFINITY);
        return system;
    }

    // A usable description that cases alter one key at a time. Fifty particles living 2 s give a
    // rate of 25 a second.
    static ValueMap gravityFile() {
        ValueMap map;
        map["maxParticles"] = Value(50);
        map["emitterType"] = Value(0);
        map["particleLifespan"] = Value(2.0);
        map["duration"] = Value(-1.0);
        return map;
    }
};

TEST_F(ParticleSystemTest, EmissionCarriesFractionsOfTimeFromFrameToFrame) {
    RecordingSystem* system = longLived(100, 10);
    system->update(0.25f);
    EXPECT_EQ(system->getParticleCount(), 2);  // 0.25 > 0.1, 0.15 > 0.1, 0.05 left
    int before = 2;
    for (int frame = 0; frame < 8; ++frame) {
        system->update(0.25f);
        const int added = system->getParticleCount() - before;
        // The 0.05 s left over plus 0.25 s makes 0.3 s, just at the edge of three intervals of 0.1
        // s. Rounding decides whether the third particle comes now or a frame later, so both
        // counts are accepted.
        EXPECT_TRUE(added == 2 || added == 3) << "frame " << frame << " added " << added;
        before = system->getParticleCount();
    }
    EXPECT_NEAR(system->getParticleCount(), 22, 1);  // 2.25 s at 10 a second
}

TEST_F(ParticleSystemTest, AFullPoolStopsEmissionAndTheCounterWaits) {
    RecordingSystem* system = longLived(3, 10);
    // Ten seconds at ten a second would give 100 particles; the pool stops it at three.
    system->update(10.0f);
    EXPECT_EQ(system->getParticleCount(), 3);
    EXPECT_FALSE(system->addParticle());
}

// Life 0 makes the rate infinite: the first update fills the pool.
TEST_F(ParticleSystemTest, ALifeOfZeroFillsThePoolAtOnce) {
    ValueMap map = gravityFile();
    map["particleLifespan"] = Value(0.0);
    bool ok = false;
    RecordingSystem* system = RecordingSystem::createWith(map, ok);
    ASSERT_TRUE(ok);
    // The rate is the pool size divided by the life, here 50 / 0, which is infinite in floating
    // point.
    EXPECT_TRUE(std::isinf(system->getEmissionRate()));
    // Gives the particles a life long enough to survive the update. The rate stays as it was:
    // recomputed as 50 / 5 it would be ten a second, and 0.01 s would emit nothing.
    system->setLife(5);
    system->update(0.01f);
    EXPECT_EQ(system->getParticleCount(), 50);
}

TEST_F(ParticleSystemTest, EmissionStopsPastTheDurationNotAtIt) {
    RecordingSystem* system = longLived(100, 10);
    system->setDuration(2);
    // Four steps of 0.5 s reach exactly 2.0 s, which does not yet exceed the duration, so the
    // system is still active.
    for (int i = 0; i < 4; ++i) system->update(0.5f);
    EXPECT_TRUE(system->isActive());
    EXPECT_FLOAT_EQ(system->getElapsed(), 2.0f);
    system->update(0.5f);
    EXPECT_FALSE(system->isActive());
    // The fifth step would bring the time to 2.5 s, but a stopped system reports its duration
    // instead.
    EXPECT_FLOAT_EQ(system->getElapsed(), 2.0f);
    const int count = system->getParticleCount();
    system->update(0.5f);
    // Nothing is emitted after the stop, and the particles already out live on, so the count stays
    // the same.
    EXPECT_EQ(system->getParticleCount(), count);

    // The pool of 1000 is far larger than the 100 or so particles emitted in 10 s, so it does not
    // fill during the run.
    RecordingSystem* forever = longLived(1000, 10);
    for (int i = 0; i < 20; ++i) forever->update(0.5f);
    EXPECT_TRUE(forever->isActive());
}

TEST_F(ParticleSystemTest, RadiusModeOrbitsMirroredThroughTheEmitter) {
    RecordingSystem* system = longLived(1, 100);
    system->setEmitterMode(ParticleSystem::Mode::RADIUS);
    system->setStartRadius(100);
    system->setEndRadius(ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
    system->setRotatePerSecond(90);
    system->setAngle(0);
    system->update(0.5f);
    system->update(0.5f);
    ASSERT_EQ(system->written.size(), 2u);
    // Two steps of 0.5 s at 90 degrees a second turn the particle from 0 to 90 degrees. An
    // ordinary circle would put it at (0, 100); the orbit is mirrored through the emitter, so it
    // is at (0, -100).
    const Vec2& at = system->written.back().second;
    EXPECT_NEAR(at.x, 0.0f, 1e-3f);
    EXPECT_NEAR(at.y, -100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(system->written.back().first.modeB.radius, 100.0f);

    RecordingSystem* flipped = longLived(1, 100);
    flipped->setEmitterMode(ParticleSystem::Mode::RADIUS);
    flipped->setStartRadius(100);
    flipped->setEndRadius(ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
    flipped->setRotatePerSecond(90);
    // A flip of -1 negates y, which turns the -100 above into 100.
    flipped->setYCoordFlipped(-1);
    flipped->update(0.5f);
    flipped->update(0.5f);
    EXPECT_NEAR(flipped->written.back().second.y, 100.0f, 1e-3f);
}

TEST_F(ParticleSystemTest, GravityModeMovesAndSpinsAlongItsDirection) {
    RecordingSystem* system = longLived(1, 100);
    system->setAngle(90);
    system->setSpeed(10);
    system->setRotationIsDir(true);
    system->setStartSize(8);
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    system->update(0.5f);
    ASSERT_EQ(system->written.size(), 1u);
    const Particle& p = system->written[0].first;
    // Positive rotation is clockwise while the direction angle runs the other way, so a particle
    // heading straight up at 90 degrees gets -90.
    EXPECT_FLOAT_EQ(p.rotation, -90.0f);
    EXPECT_FLOAT_EQ(p.size, 8.0f);
    // Speed 10 for 0.5 s moves it 5 upwards.
    EXPECT_NEAR(system->written[0].second.y, 5.0f, 1e-4f);

    RecordingSystem* falling = longLived(1, 100);
    falling->setGravity(Vec2(0, -10));
    falling->setYCoordFlipped(-1);
    // Velocity is updated before position: after 1 s it is -10, and the particle moves by -10 in
    // that same step. The other order would leave it at 0.
    falling->update(1.0f);
    EXPECT_NEAR(falling->written[0].second.y, 10.0f, 1e-4f);  // mirrored: falls upwards
}

TEST_F(ParticleSystemTest, ColoursAndSizesChangeLinearlyOverTheLife) {
    RecordingSystem* system = RecordingSystem::create(1);
    system->setLife(2);
    system->setEmissionRate(100);
    // Emission ends with the first update, so the single particle is not replaced when it dies at
    // the end.
    system->setDuration(0.001f);
    system->setStartColor(Color4F(1, 0, 0, 1));
    system->setEndColor(Color4F(0, 0, 1, 0));
    system->setStartSize(10);
    system->setEndSize(30);
    system->setStartSpin(0);
    system->setEndSpin(180);
    system->update(0.5f);
    system->update(0.5f);
    // After 1 s of a 2 s life each value is halfway: size 10 + 20 / 2 = 20, spin 180 / 2 = 90. The
    // reference points into `written`, so it is read before the next update can move the entries.
    const Particle& p = system->written.back().first;
    EXPECT_NEAR(p.color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(p.color.b, 0.5f, 1e-5f);
    EXPECT_NEAR(p.size, 20.0f, 1e-4f);
    EXPECT_NEAR(p.rotation, 90.0f, 1e-4f);
    // The total of 2.5 s is past the life of 2 s.
    system->update(1.5f);
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, ResetKillsTheParticlesAtTheNextUpdate) {
    RecordingSystem* system = longLived(100, 10);
    system->setDuration(1);
    for (int i = 0; i < 5; ++i) system->update(0.5f);
    EXPECT_FALSE(system->isActive());
    ASSERT_GT(system->getParticleCount(), 5);
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    EXPECT_FLOAT_EQ(system->getElapsed(), 0.0f);
    // Clears the earlier entries, so whatever is found afterwards was written after the reset.
    system->written.clear();
    // Shorter than the 0.1 s between emissions, so no new particle hides the removal. The killed
    // ones are not handed on for drawing either.
    system->update(0.05f);
    EXPECT_EQ(system->getParticleCount(), 0);
    EXPECT_TRUE(system->written.empty());
    system->update(0.22f);  // 0.27 s since the reset: two more
    EXPECT_EQ(system->getParticleCount(), 2);
}

// A dying particle's place is taken by the last live one, which is updated next.
TEST_F(ParticleSystemTest, TheLastLiveParticleFillsADeadOnesPlace) {
    RecordingSystem* system = RecordingSystem::create(3);
    system->setEmissionRate(1000);
    system->setLife(1);
    system->setLifeVar(0);
    system->update(0.01f);
    ASSERT_EQ(system->getParticleCount(), 3);
    const float lives[] = {0.05f, 5.0f, 6.0f};
    // getParticles gives read-only access, so the cast is needed to set the remaining lives by
    // hand.
    for (int i = 0; i < 3; ++i) const_cast<Particle*>(system->getParticles())[i].timeToLive = lives[i];
    system->written.clear();
    system->update(0.1f);
    ASSERT_EQ(system->getParticleCount(), 2);
    // The particle with 0.05 s dies and the one with 6.0 s moves into slot 0, where it is updated
    // in the same pass to 5.9. Were the slot skipped after the move, it would still read 6.0.
    EXPECT_NEAR(system->getParticles()[0].timeToLive, 5.9f, 1e-5f);
    EXPECT_NEAR(system->getParticles()[1].timeToLive, 4.9f, 1e-5f);
    EXPECT_EQ(system->written.size(), 2u);
}

TEST_F(ParticleSystemTest, TheFileIsReadInItsOwnTerms) {
    struct Case {
        const char* name;
        const char* configName;
        double maxRadius;
        float startRadius;
    };
    // With the config name "fire" the radius is read as a whole number, so 99.9 becomes 99; the
    // plain file keeps the fraction.
    const Case cases[] = {
        {"plain file", "", 99.9, 99.9f},
        {"newer editor", "fire", 99.9, 99.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueMap map = gravityFile();
        map["emitterType"] = Value(1);
        map["configName"] = Value(c.configName);
        map["maxRadius"] = Value(c.maxRadius);
        map["minRadius"] = Value(10.5);
        map["rotatePerSecond"] = Value(45.5);
        map["sourcePositionx"] = Value(12.0);
        map["sourcePositiony"] = Value(34.0);
        map["startColorRed"] = Value(0.25);
        map["finishColorVarianceAlpha"] = Value(0.5);
        // One blend factor is given as a floating-point number and the other as an integer; both
        // have to be read as the same kind of value.
        map["blendFuncSource"] = Value(770.0);
        map["blendFuncDestination"] = Value(1);
        bool ok = false;
        RecordingSystem* system = RecordingSystem::createWith(map, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::RADIUS);
        EXPECT_FLOAT_EQ(system->getStartRadius(), c.startRadius);
        EXPECT_EQ(system->getTotalParticles(), 50);
        EXPECT_FLOAT_EQ(system->getEmissionRate(), 25.0f);
        // The position in the file moves the node itself, and the source position inside the node
        // stays at zero, so the offset is not applied twice.
        EXPECT_EQ(system->getPosition(), Vec2(12, 34));
        EXPECT_EQ(system->getSourcePosition(), Vec2(0, 0));
        EXPECT_FLOAT_EQ(system->getStartColor().r, 0.25f);
        EXPECT_FLOAT_EQ(system->getEndColorVar().a, 0.5f);
        EXPECT_EQ(system->getBlendFunc().src, 770u);
        EXPECT_EQ(system->getBlendFunc().dst, 1u);
        EXPECT_EQ(system->getYCoordFlipped(), 1);
        EXPECT_EQ(system->getTexture(), nullptr);
    }
}

TEST_F(ParticleSystemTest, FilesThatCannotBeUsedAreRefused) {
    struct Case {
        const char* name;
        const char* key;
        Value value;
        bool ok;
    };
    // Each row changes one key of a description that otherwise loads, so that key alone decides
    // the outcome. Pool sizes from 0 to 100000 are accepted, both ends included. The last row
    // packs 17 MiB of zero bytes, which compress to very little, so the limit has to act on the
    // inflated size.
    const Case cases[] = {
        {"an unknown emitter", "emitterType", Value(2), false},
        {"a negative pool", "maxParticles", Value(-1), false},
        {"a pool too large to be meant", "maxParticles", Value(100001), false},
        {"the largest pool allowed", "maxParticles", Value(100000), true},
        {"an empty pool is inert, not wrong", "maxParticles", Value(0), true},
        {"undecodable embedded data", "textureImageData", Value("!!!!"), false},
        {"embedded data that does not inflate", "textureImageData", Value("aGVsbG8gd29ybGQ="), false},
        {"embedded data inflating past any texture", "textureImageData",
         Value(skyfort::embedded::base64(skyfort::embedded::gzip(std::string(17 << 20, '\0')))), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueMap map = gravityFile();
        map[c.key] = c.value;
        bool ok = false;
        RecordingSystem::createWith(map, ok);
        EXPECT_EQ(ok, c.ok);
    }
    bool ok = false;
    // A description with no keys at all loads as well and gives a system that emits nothing.
    RecordingSystem* empty = RecordingSystem::createWith(ValueMap(), ok);
    EXPECT_TRUE(ok);
    empty->update(1.0f);
    EXPECT_EQ(empty->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, BlendSwitches) {
    RecordingSystem* system = RecordingSystem::create(1);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    system->setBlendAdditive(true);
    EXPECT_TRUE(system->isBlendAdditive());
    // Turning additive blending off brings back premultiplied alpha here, where no texture has
    // been set.
    system->setBlendAdditive(false);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_FALSE(system->isBlendAdditive());
}

}  // namespace
}  // namespace wren
