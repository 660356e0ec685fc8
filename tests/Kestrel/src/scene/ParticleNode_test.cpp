/*
 * Writes small emitter node files, loads them through the scene manager and steps the resulting
 * nodes by calling update with a fixed number of milliseconds, so no clock is involved. An Emitter
 * value holds the settings, emitterXml turns it into a document, and load writes and reads that
 * document back as a ParticleNode. A test then calls restart before its first update, because a
 * loaded emitter does not start by itself. What is checked is mostly the list of live particles
 * against the pool, since emitting takes a place from the pool and dying gives it back.
 */
#include "Kestrel/src/scene/ParticleNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Kestrel/src/scene/EffectFixture.h"

namespace kestrel {
namespace {

using test::capturedStderr;

// Tests override single fields with designated initializers, which must keep the order of
// declaration. With the defaults an update of 40 ms emits 5 * 40 / 100 = 2 particles.
struct Emitter {
    int life = 10000;  // of the emitter
    int rate = 5;      // per 100 ms
    int pool = 64;
    int particleLife = 100000;
    // Attribute text pasted into DirRange and SpeedRange as it stands. Equal min and max leave one
    // possible value, which makes a flight predictable.
    const char* dir = R"(min="0" max="0")";
    const char* speed = R"(min="0" max="0")";
    // Low corner, then high corner: "10, 20, 11, 22" gives x from 10 to 11 and y from 20 to 22.
    const char* box = "0, 0, 0, 0";
    // Child elements put in front of the emitter element, such as a Gravity.
    const char* extra = "";
};

// The spellings "emitor" and "ParitlceInfo" are the element names the loader reads, so correcting
// them here would leave the emitter without its settings. The particle life is written as both min
// and max, so each particle lives exactly that long.
std::string emitterXml(const Emitter& e) {
    return R"(<p t="scene2d.particle" id="fx" layer="0">)" + std::string(e.extra) + R"(<emitor life=")" +
           std::to_string(e.life) + R"(" numPerMs=")" + std::to_string(e.rate) + R"(" box=")" + e.box + R"(">
             <ParticleLifeRange min=")" + std::to_string(e.particleLife) + R"(" max=")" + std::to_string(e.particleLife) +
           R"("/><DirRange )" + e.dir + R"(/><SpeedRange )" + e.speed + R"(/></emitor>
           <ParitlceInfo poolSize=")" + std::to_string(e.pool) + R"("><node t="scene2d.node" id="dot"/></ParitlceInfo></p>)";
}

class ParticleNodeTest : public test::EffectTest {
protected:
    // Returns null when the file does not load or its root is of another kind; the kind is checked
    // before the cast. Callers assert on the result before they use it where a failed load is
    // possible.
    ref_ptr<ParticleNode> load(const std::string& xml, const std::string& file = "nodes/fx.x") {
        EXPECT_TRUE(write(file, xml));
        ref_ptr<Node2D> node = manager_->createNode2D(file);
        if (!node || node->getType() != Node2D::KIND_PARTICLE) return {};
        return ref_ptr<ParticleNode>(static_cast<ParticleNode*>(node.get()));
    }
    ref_ptr<ParticleNode> load(const Emitter& e) { return load(emitterXml(e)); }
    // How many particles each update added (none die in these runs).
    static std::vector<size_t> emittedPerUpdate(ParticleNode* node, int updates, uint32_t ms) {
        std::vector<size_t> counts;
        for (int i = 0; i < updates; ++i) {
            // The difference is unsigned, so an update that lost more particles than it added
            // would show up as a huge count.
            const size_t before = node->liveParticles().size();
            node->update(ms);
            counts.push_back(node->liveParticles().size() - before);
        }
        return counts;
    }
};

// Each update is 40 ms, and what is due but less than a whole particle is kept for the next one.
// At 1 per 100 ms the sum runs 0.4, 0.8, 1.2 (one emitted, 0.2 kept), 0.6, 1.0 (one emitted). With
// a life of 80 the emitter's time passes its end at 120, within the third update, and that update
// still emits.
TEST_F(ParticleNodeTest, EmissionFollowsTheRateAndCarriesFractions) {
    struct Case {
        const char* what;
        Emitter emitter;
        float factor;
        std::vector<size_t> expected;
    } cases[] = {
        {"5 per 100 ms", {}, 1.0f, {2, 2, 2, 2, 2}},
        {"1 per 100 ms: 0.4, 0.8, 1.2", {.rate = 1}, 1.0f, {0, 0, 1, 0, 1}},
        {"twice the rate", {.rate = 5}, 2.0f, {4, 4, 4}},
        {"an emitter of life 0 emits once", {.life = 0}, 1.0f, {2, 0, 0}},
        {"life 80 ends after the third update", {.life = 80}, 1.0f, {2, 2, 2, 0}},
        {"a pool of 3 keeps 3", {.rate = 50, .pool = 3}, 1.0f, {3, 0, 0}},
        {"no rate", {.rate = 0}, 1.0f, {0, 0}},
        {"a negative rate", {.rate = -5}, 1.0f, {0, 0}},
    };
    for (const Case& c : cases) {
        ref_ptr<ParticleNode> node = load(c.emitter);
        ASSERT_TRUE(node) << c.what;
        node->restart(c.factor);
        EXPECT_EQ(emittedPerUpdate(node.get(), int(c.expected.size()), 40), c.expected) << c.what;
    }
}

// A life of 0 gives one burst of two for each restart. The second restart adds its two to those
// still flying, hence 4.
TEST_F(ParticleNodeTest, RestartEmitsAgainWhileOldParticlesGoOn) {
    ref_ptr<ParticleNode> node = load(Emitter{.life = 0});
    EXPECT_TRUE(node->isFinished());
    node->restart(1);
    node->update(40);
    EXPECT_EQ(node->liveParticles().size(), 2u);
    // The emitter's own life is over by now, but its live particles keep it from being finished.
    EXPECT_FALSE(node->isFinished());
    node->update(40);
    EXPECT_EQ(node->liveParticles().size(), 2u);
    node->restart(1);
    node->update(40);
    EXPECT_EQ(node->liveParticles().size(), 4u);
    EXPECT_EQ(node->childCount(), 4u) << "live particles are the emitter's children";
}

// The update that emits a particle also ages it by the full 40 ms, so the ages run 40, 80, 120
// against a life of 100.
TEST_F(ParticleNodeTest, ParticlesDieWhenTheyOutliveTheirLife) {
    ref_ptr<ParticleNode> node = load(Emitter{.life = 0, .rate = 3, .pool = 3, .particleLife = 100});
    node->restart(1);
    node->update(40);  // age 40
    // 3 per 100 ms makes 1.2 in 40 ms, so one particle comes out.
    ASSERT_EQ(node->liveParticles().size(), 1u);
    // This plain pointer is used again after the particle has died. It stays valid because the
    // pool takes the particle back together with its node.
    Node2D* particle = node->liveParticles().front()->node.get();
    EXPECT_EQ(particle->getParent(), node.get());
    EXPECT_EQ(particle->getZ(), node->getZ() + 1);
    node->update(40);  // age 80
    EXPECT_EQ(node->liveParticles().size(), 1u);
    node->update(40);  // age 120
    EXPECT_TRUE(node->isFinished());
    EXPECT_EQ(particle->getParent(), nullptr);
    EXPECT_EQ(node->freeCount(), 3u);

    // A full pool skips what it cannot emit rather than owing it.
    ref_ptr<ParticleNode> busy = load(Emitter{.rate = 25, .pool = 3, .particleLife = 100});
    busy->restart(1);
    EXPECT_EQ(emittedPerUpdate(busy.get(), 2, 40), (std::vector<size_t>{3, 0}));
    busy->update(40);  // nothing free when emitting; then the three die (age 120)
    // Finished although 120 of the emitter's 10000 ms have passed: having no live particle is
    // enough.
    EXPECT_TRUE(busy->isFinished());
    busy->update(40);  // ten are due, three come
    EXPECT_EQ(busy->liveParticles().size(), 3u);
}

TEST_F(ParticleNodeTest, ParticlesFlyBallistically) {
    // Direction 90 (left) at speed 2, under the default gravity.
    ref_ptr<ParticleNode> node =
        load(Emitter{.life = 0, .rate = 3, .pool = 1, .dir = R"(min="90" max="90")", .speed = R"(min="2" max="2")"});
    EXPECT_EQ(node->getGravity(), Vector2F(0, -9.8f));
    node->restart(1);
    node->update(40);
    ASSERT_EQ(node->liveParticles().size(), 1u);
    const ParticleNode::particle_t* p = node->liveParticles().front();
    EXPECT_NEAR(p->velocity.x, -2.0f, 1e-5f);
    // Gravity has acted for 40 ms, yet y is still 0: the field keeps the launch velocity, and the
    // position is worked out from it and the age.
    EXPECT_NEAR(p->velocity.y, 0.0f, 1e-5f);
    EXPECT_EQ(p->start, Vector2F(0, 0)) << "a degenerate box starts at the emitter";
    // 24 more updates bring the age to 25 * 40 = 1000 ms. After one second x is -2 * 1 and y is
    // -9.8 * 1 / 2 = -4.9. Adding up speed step by step would miss that by about 0.2, far outside
    // the tolerance.
    for (int i = 1; i < 25; ++i) node->update(40);
    ASSERT_EQ(p->age, 1000);
    const Vector2F* at = p->unit->getTranslate();
    EXPECT_NEAR(at->x, -2.0f, 1e-4f);
    EXPECT_NEAR(at->y, -4.9f, 1e-4f);
    // The particle's node is moved there too.
    EXPECT_NEAR(p->node->getWorldTransform().origin().x, -2.0f, 1e-4f);

    // Up (direction 0) with an acceleration, from a box.
    ref_ptr<ParticleNode> boxed = load(Emitter{.life = 0, .rate = 3, .pool = 20, .speed = R"(min="1" max="1")",
                                               .box = "10, 20, 11, 22",
                                               .extra = R"(<Gravity value="0, 0"/>)"});
    boxed->restart(1);
    // 3 per 100 ms over 100 ms gives exactly three particles.
    boxed->update(100);
    ASSERT_EQ(boxed->liveParticles().size(), 3u);
    for (const ParticleNode::particle_t* q : boxed->liveParticles()) {
        EXPECT_NEAR(q->velocity.x, 0.0f, 1e-5f);
        EXPECT_NEAR(q->velocity.y, 1.0f, 1e-5f);
        EXPECT_GE(q->start.x, 10.0f);
        EXPECT_LT(q->start.x, 11.0f);
        EXPECT_GE(q->start.y, 20.0f);
        EXPECT_LT(q->start.y, 22.0f);
        // Without gravity the rise is speed times time, 1 * 0.1.
        EXPECT_NEAR(q->unit->getTranslate()->y, q->start.y + 0.1f, 1e-4f);
    }
}

// The pool sizes are read straight after loading, with no restart, for a particle named by file
// and for one written inline.
TEST_F(ParticleNodeTest, PoolsAreBuiltAtLoadAndCapped) {
    ASSERT_TRUE(write("nodes/dot.x", R"(<n t="scene2d.node" id="dot" p="1, 0"/>)"));
    ref_ptr<ParticleNode> byFile = load(R"(<p t="scene2d.particle" id="a">
        <ParitlceInfo poolSize="3"><node ref="nodes/dot.x"/></ParitlceInfo></p>)");
    ASSERT_TRUE(byFile);
    ASSERT_EQ(byFile->poolSize(), 3u);
    ref_ptr<ParticleNode> inline_ = load(R"(<p t="scene2d.particle" id="b">
        <ParitlceInfo poolSize="3"><node t="scene2d.image" id="spark"/></ParitlceInfo></p>)");
    ASSERT_TRUE(inline_);
    ASSERT_EQ(inline_->poolSize(), 3u);
    const std::string log = capturedStderr([&] {
        ref_ptr<ParticleNode> big = load(R"(<p t="scene2d.particle" id="c">
            <ParitlceInfo poolSize="5000"><node t="scene2d.node" id="d"/></ParitlceInfo></p>)");
        // A failed assertion here leaves the lambda, not the test.
        ASSERT_TRUE(big);
        EXPECT_EQ(big->poolSize(), size_t(ParticleNode::kMaxParticles));
    });
    EXPECT_NE(log.find("5000 particles asked, 1024 made"), std::string::npos) << log;
}

// Nodes read from a file keep the id the file gives them, while copies of an inline node get a
// numbered suffix.
TEST_F(ParticleNodeTest, PooledNodesAreDistinct) {
    ASSERT_TRUE(write("nodes/dot.x", R"(<n t="scene2d.node" id="dot"/>)"));
    struct Case {
        const char* what;
        const char* info;
        std::vector<std::string> names;
    } cases[] = {
        {"by file", R"(<node ref="nodes/dot.x"/>)", {"dot", "dot", "dot"}},
        {"inline", R"(<node t="scene2d.image" id="spark"/>)", {"spark", "spark_1", "spark_2"}},
    };
    for (const Case& c : cases) {
        ref_ptr<ParticleNode> node = load(R"(<p t="scene2d.particle" id="e"><emitor life="0" numPerMs="100"/>
            <ParitlceInfo poolSize="3">)" + std::string(c.info) + "</ParitlceInfo></p>");
        ASSERT_TRUE(node) << c.what;
        node->restart(1);
        // 40 particles are due and the pool holds 3, so every pooled node comes out and can be
        // compared.
        node->update(40);
        std::vector<std::string> names;
        std::vector<Node2D*> distinct;
        for (const ParticleNode::particle_t* p : node->liveParticles()) {
            names.push_back(p->node->getName());
            // Names cannot tell the nodes from a file apart, so the pointers are compared.
            for (Node2D* seen : distinct) EXPECT_NE(seen, p->node.get()) << c.what;
            distinct.push_back(p->node.get());
        }
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST_F(ParticleNodeTest, EmittersCannotBeParticles) {
    // A node file naming itself as its particle would never finish loading.
    const std::string self = R"(<p t="scene2d.particle" id="loop">
        <ParitlceInfo poolSize="4"><node ref="nodes/self.x"/></ParitlceInfo></p>)";
    ref_ptr<ParticleNode> node;
    const std::string log = capturedStderr([&] { node = load(self, "nodes/self.x"); });
    ASSERT_TRUE(node);
    // The emitter itself still loads; just its pool stays empty.
    EXPECT_EQ(node->poolSize(), 0u);
    EXPECT_NE(log.find("a particle cannot be an emitter itself"), std::string::npos) << log;
    // An emitter's ordinary children may still be emitters.
    ref_ptr<ParticleNode> parent = load(R"(<p t="scene2d.particle" id="outer">
        <node t="scene2d.particle" id="inner"><ParitlceInfo poolSize="2"><node t="scene2d.node" id="x"/></ParitlceInfo></node>
        <ParitlceInfo poolSize="2"><node t="scene2d.node" id="y"/></ParitlceInfo></p>)");
    ASSERT_TRUE(parent);
    auto* inner = static_cast<ParticleNode*>(parent->findChildByName("inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->poolSize(), 2u);
    EXPECT_EQ(parent->poolSize(), 2u);
}

// The source has two live particles as children when it is copied, so the zeros below show that
// neither pool nor children go along, while name and z do.
TEST_F(ParticleNodeTest, ACopyTakesTheNodeButNotTheParticles) {
    ref_ptr<ParticleNode> node = load(Emitter{});
    node->setZ(3);
    node->restart(1);
    node->update(40);
    ParticleNode copy;
    EXPECT_TRUE(node->copyParticleTo(&copy));
    EXPECT_EQ(copy.getName(), "fx");
    EXPECT_EQ(copy.getZ(), 3);
    EXPECT_EQ(copy.poolSize(), 0u);
    EXPECT_EQ(copy.childCount(), 0u);
}

}  // namespace
}  // namespace kestrel
