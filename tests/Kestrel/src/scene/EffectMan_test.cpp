/*
 * Tests the effect manager from an XML file on disk to the objects it builds and what they draw.
 * Loading makes billboard sets and a pool of instances per named entry; newEffect lends an idle
 * instance, onTimer advances those playing, and a finished or freed one goes back to its pool.
 * Several tests share kPools, while others write files whose counts, contents or names go beyond
 * what is accepted and compare the log with what was built. The manager is a single shared
 * instance, which the fixture empties around each test.
 */
#include "Kestrel/src/scene/EffectMan.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Kestrel/src/scene/BillboardEffectSource.h"
#include "Kestrel/src/scene/NodeEffectSource.h"
#include "Kestrel/src/scene/ParticleEffectSource.h"
#include "Kestrel/src/scene/ParticleNode.h"
#include "tests/Kestrel/src/scene/EffectFixture.h"

namespace kestrel {
namespace {

using test::capturedStderr;

// Letter case matters here: a set is declared with "billboard" and a source with "Billboard", so
// "skipped" and "lower" each use the form that is not accepted. "dots" has three billboards, one
// for each instance of "three". The TriggerArrary tag must keep its spelling, as the trigger tests
// work through it.
const char* const kPools = R"(<effects>
  <SourceList>
    <a type="billboard" name="dots" file="tex/white.png" num="3" layer="2" size="0.5, 2">
      <texcoord value="0, 0, 0.5, 1"/><texcoord value="0.5, 0, 1, 1"/>
    </a>
    <b type="Billboard" name="skipped" file="tex/white.png"/>
    <c type="billboard" name="plenty" file="tex/white.png"/>
  </SourceList>
  <EffectList>
    <e name="three" num="3"><source type="Billboard" name="dots" color="255,0,0,255"/><affector type="Null" time="100"/></e>
    <e name="none" num="0"><source type="Billboard" name="plenty"/></e>
    <e name="one" num="1"><source type="Billboard" name="plenty"/></e>
    <e name="lower"><source type="billboard" name="dots"/></e>
    <e num="5"><source type="Billboard" name="dots"/></e>
    <e name="chain"><source type="Billboard" name="plenty"/><TriggerArrary><i value="link"/></TriggerArrary></e>
    <e name="link"><source type="Billboard" name="plenty"/><affector type="Null" time="10"/></e>
  </EffectList>
</effects>)";

class EffectManTest : public test::EffectTest {
protected:
    void SetUp() override {
        test::EffectTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked again
        // before anything is written.
        if (IsSkipped()) return;
        ASSERT_TRUE(write("tex/white.png", test::solidPng(2, 2, 255, 255, 255)));
    }
    // Counts the idle instances of an entry by taking them until newEffect gives null, then hands
    // them all back. It equals the size of the entry's pool only while none of them plays.
    size_t idle(const char* name) {
        std::vector<Effect*> taken;
        while (Effect* effect = effects_->newEffect(std::string(name))) taken.push_back(effect);
        // Freed only after the loop has ended: an instance freed inside it would be handed out
        // again and the count would never stop.
        for (Effect* effect : taken) effects_->freeEffect(effect);
        return taken.size();
    }
};

TEST_F(EffectManTest, EveryEntryBuildsItsPoolOfInstances) {
    ASSERT_TRUE(loadEffects(kPools));
    struct Case {
        const char* name;
        size_t instances;
    } cases[] = {{"three", 3}, {"none", 1}, {"one", 1}, {"lower", 1}, {"chain", 1}, {"unknown", 0}};
    // A num of 0 and a missing num both give one instance; a name that no entry has gives null at
    // the first request.
    for (const Case& c : cases) EXPECT_EQ(idle(c.name), c.instances) << c.name;
    // The sum is 3 for "three" and one each for "none", "one", "lower", "chain" and "link". The
    // nameless entry asks for 5 and would have made it 13.
    EXPECT_EQ(effects_->effectCount(), 8u) << "the entry without a name is skipped";

    // Sets: the capital-B entry is not one; a set without num lends 10.
    ASSERT_EQ(effects_->billboardSets().size(), 2u);
    BillboardSet* dots = effects_->findBillboardSet(HashString("dots"));
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(dots->getPoolSize(), 3);
    EXPECT_EQ(dots->getLayer(), 2);
    EXPECT_EQ(dots->getDefaultSize(), Vector2F(0.5f, 2));
    EXPECT_EQ(dots->getTextureName(), "tex/white.png");
    EXPECT_EQ(dots->texRects().size(), 2u);
    EXPECT_EQ(dots->getParent(), manager_->rootNode()) << "part of the scene from loading on";
    EXPECT_EQ(effects_->findBillboardSet(HashString("plenty"))->getPoolSize(), 10);
    EXPECT_EQ(effects_->findBillboardSet(HashString("skipped")), nullptr);

    // A source of type "billboard" (small b) is none.
    Effect* lower = effects_->newEffect(std::string("lower"));
    ASSERT_NE(lower, nullptr);
    // The instance is still built and lent when its source type is unknown, so code that takes an
    // effect has to expect a null source.
    EXPECT_EQ(lower->source(), nullptr);
}

TEST_F(EffectManTest, AFinishedInstanceIsTheNextOneHandedOut) {
    ASSERT_TRUE(loadEffects(kPools));
    Effect* a = effects_->newEffect(std::string("three"));
    Effect* b = effects_->newEffect(std::string("three"));
    // Puts a and b one tick ahead of c, so that c is still active when the other two have
    // finished.
    effects_->onTimer(50);
    Effect* c = effects_->newEffect(std::string("three"));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(effects_->newEffect(std::string("three")), nullptr) << "all three play";
    EXPECT_EQ(effects_->activeCount(), 3u);
    // a and b: 50, 100 (not past the time), 150 (done); the next tick finds them
    // done and they finish.
    for (int i = 0; i < 4; ++i) effects_->onTimer(50);
    // c has had four ticks: the first starts its run and the fourth takes it to 150, past its 100
    // ms. It would need a fifth to leave the active list.
    EXPECT_EQ(effects_->activeCount(), 1u);
    // Both a and b are idle by now. The pool works as a queue, so the one that came back first is
    // lent first.
    EXPECT_EQ(effects_->newEffect(std::string("three")), a) << "the first to finish";
    EXPECT_EQ(a->source()->getColor(), ColorI::Red) << "restarted with its colour";
}

TEST_F(EffectManTest, FreeingStopsASourceAndKeepsIdleOnesWhereTheyAre) {
    ASSERT_TRUE(loadEffects(kPools));
    BillboardSet* dots = effects_->findBillboardSet(HashString("dots"));
    Effect* a = effects_->newEffect(std::string("three"));
    effects_->newEffect(std::string("three"));
    // Each playing instance holds one billboard of the set, so two of the three are out.
    EXPECT_EQ(dots->freeCount(), 1u);
    effects_->freeEffect(a);
    EXPECT_EQ(dots->freeCount(), 2u) << "the billboard went back";
    EXPECT_EQ(effects_->activeCount(), 1u);
    // The count covers the idle instances of every entry, so it is compared with itself. Freeing
    // an idle instance again must not put it into the pool twice, or two callers could be lent the
    // same one.
    const size_t idleBefore = effects_->freeCount();
    effects_->freeEffect(a);
    effects_->freeEffect(nullptr);
    EXPECT_EQ(effects_->freeCount(), idleBefore);
    EXPECT_EQ(effects_->activeCount(), 1u);
    effects_->freeAll();
    EXPECT_EQ(effects_->activeCount(), 0u);
    EXPECT_EQ(dots->freeCount(), 3u);
    EXPECT_TRUE(effects_->onTimer(50)) << "nothing to advance";

    // Clearing drops the sets along with the effects, so the raw pointer dots is not used from
    // here on.
    effects_->clear();
    EXPECT_EQ(effects_->newEffect(std::string("three")), nullptr);
    EXPECT_EQ(effects_->findBillboardSet(HashString("dots")), nullptr);
}

TEST_F(EffectManTest, ATriggerStartedDuringATickIsAdvancedInIt) {
    ASSERT_TRUE(loadEffects(kPools));
    // The chain has no affector and so nothing to wait for: its first tick finishes it and fires
    // the trigger.
    Effect* chain = effects_->newEffect(std::string("chain"));
    chain->setPosition({4, 5});
    effects_->onTimer(50);
    // The chain finished at once; its link started, was placed at its end and
    // stepped in the same pass (its billboard now sits there).
    ASSERT_EQ(effects_->activeCount(), 1u);
    // Despite its name, this variable holds the chain's single instance; getting it at all proves
    // that it is idle again.
    Effect* link = effects_->newEffect(std::string("chain"));
    ASSERT_NE(link, nullptr) << "the chain went back to the pool";
    // Has to go back before the set is examined, because a playing chain may hold a billboard of
    // "plenty" as well, and only the triggered effect's should be counted.
    effects_->freeEffect(link);
    BillboardSet* plenty = effects_->findBillboardSet(HashString("plenty"));
    ASSERT_EQ(plenty->activeBillboards().size(), 1u);
    EXPECT_EQ(plenty->activeBillboards().front()->getPosition(), Vector2F(4, 5));
}

TEST_F(EffectManTest, AChainThatComesBackToItselfWaitsForTheNextPass) {
    // Two instances that take no time and trigger their own name: each finish takes
    // the other, just retired. Found by fuzzing: the first pass never ended.
    ASSERT_TRUE(loadEffects(R"(<f><SourceList><s type="billboard" name="b" file="tex/white.png"/></SourceList>
      <EffectList><e name="loop" num="2"><source type="Billboard" name="b"/>
      <TriggerArrary><i value="loop"/></TriggerArrary></e></EffectList></f>)"));
    ASSERT_NE(effects_->newEffect(std::string("loop")), nullptr);
    // In one pass the first instance finishes and starts the second, which is advanced at once,
    // finishes too and takes the first again. That one has already been retired in this pass, so
    // it stays active but is not advanced until the next; without this rule the two would start
    // each other for ever.
    for (int pass = 0; pass < 3; ++pass) {
        effects_->onTimer(50);
        EXPECT_EQ(effects_->activeCount(), 1u) << "pass " << pass << ": the one taken again waits";
    }
}

TEST_F(EffectManTest, TheFactoriesKnowTheExactTypeNames) {
    // The cast also fails on a null result, so each line checks both that the name is known and
    // that it gives the right class.
    EXPECT_TRUE(dynamic_cast<BillboardEffectSource*>(EffectMan::createEffectSource("Billboard").get()));
    EXPECT_TRUE(dynamic_cast<NodeEffectSource*>(EffectMan::createEffectSource("node2d").get()));
    EXPECT_TRUE(dynamic_cast<ParticleEffectSource*>(EffectMan::createEffectSource("Particle").get()));
    // Names are compared exactly, and only the node type is written in lower case. The cast gives
    // null the same type as the strings, which the braced list needs to have a single element
    // type.
    for (const char* type : {"billboard", "Node2d", "particle", "", static_cast<const char*>(nullptr)}) {
        EXPECT_FALSE(EffectMan::createEffectSource(type)) << (type ? type : "null");
    }
    for (const char* type : {"Translate", "Scale", "Rotation", "Stretch", "Null", "Color", "Frame"}) {
        EXPECT_TRUE(EffectMan::createEffectAffector(type)) << type;
    }
}

// Files may arrive by download: whatever they hold, what is valid loads, the counts
// stay within their caps and playing them ends.
TEST_F(EffectManTest, DamagedFilesLoadWhatIsValid) {
    ASSERT_TRUE(write("nodes/burst.x", R"(<p t="scene2d.particle" id="burst" layer="0">
        <emitor life="0" numPerMs="100"/><ParitlceInfo poolSize="100000"><node t="scene2d.node" id="dot"/></ParitlceInfo></p>)"));
    std::string texcoords;
    // Each rectangle has its own index as its left edge, so the check can tell which texcoord
    // ended up in which frame.
    for (int i = 0; i < 300; ++i) texcoords += "<texcoord value=\"" + std::to_string(i) + ", 0, 1, 1\"/>";
    const std::string manyFrames =
        R"(<f><SourceList><s type="billboard" name="frames" file="tex/white.png">)" + texcoords + "</s></SourceList></f>";
    // The optional parts of a case are switched off by their values: effects 0 skips the
    // comparison of the count, and a null log or check skips that step. In the first case 257 is
    // the 256 instances made of "many" plus the one of "burst".
    struct Case {
        const char* what;
        std::string file;
        bool loads;
        size_t effects;
        const char* log;
        void (*check)(EffectMan*);
    } cases[] = {
        {"counts above the caps",
         R"(<f><SourceList><s type="billboard" name="big" file="tex/white.png" num="100000"/></SourceList>
            <EffectList><e name="many" num="100000"><source type="Billboard" name="big"/></e>
            <e name="burst"><source type="Particle" file="nodes/burst.x"/></e></EffectList></f>)",
         true, 257, "100000 instances asked, 256 made",
         [](EffectMan* m) {
             EXPECT_EQ(m->findBillboardSet(HashString("big"))->getPoolSize(), BillboardSet::kMaxBillboards);
             Effect* burst = m->newEffect(std::string("burst"));
             ASSERT_NE(burst, nullptr);
             auto* source = static_cast<ParticleEffectSource*>(burst->source());
             ASSERT_NE(source->getParticleNode(), nullptr);
             // The node file asks for 100000 particles; the pool stops at the cap instead of
             // refusing the file.
             EXPECT_EQ(source->getParticleNode()->poolSize(), size_t(ParticleNode::kMaxParticles));
         }},
        {"frames beyond the set's rectangles",
         R"(<f><SourceList><s type="billboard" name="two" file="tex/white.png"><texcoord value="0, 0, 1, 1"/><texcoord value="0, 0, 2, 2"/></s></SourceList>
            <EffectList><e name="far"><source type="Billboard" name="two"/><affector type="Frame" start="0" end="200" time="100"/></e>
            <e name="huge"><source type="Billboard" name="two"/><affector type="Frame" start="-99999999999" end="99999999999" time="100"/></e></EffectList></f>)",
         true, 2, nullptr,
         [](EffectMan* m) {
             // Start and end lie far outside 32 bits. Nothing is expected of the frames shown,
             // only that playing them comes to an end.
             m->newEffect(std::string("huge"));
             for (int i = 0; i < 4; ++i) m->onTimer(50);
             m->newEffect(std::string("far"));
             // Four ticks take the run to 0, 50, 100 and 150, so "far" is done but not yet retired
             // and still holds its billboard for the drawing below. "huge" was left in that state
             // by the first loop and is retired by the first tick of this one.
             for (int i = 0; i < 4; ++i) m->onTimer(50);
             test::RecordingRender render;
             m->findBillboardSet(HashString("two"))->submitRender(&render);
             ASSERT_EQ(render.calls.size(), 1u);
             // Corner 2 is the right edge with the second v. Frame 200 is past the two rectangles,
             // so the last one is used, and its far corner is (2, 2).
             EXPECT_EQ(render.calls[0].uvs[2], Vector2F(2, 2)) << "the last rectangle";
         }},
        {"300 texcoord frames", manyFrames, true, 0, nullptr,
         [](EffectMan* m) {
             const std::vector<RectF>& rects = m->findBillboardSet(HashString("frames"))->texRects();
             ASSERT_EQ(rects.size(), BillboardSet::kMaxFrames);
             // Frame numbers wrap at 256: texcoords 0 to 255 fill the list, then 256 to 299
             // replace rectangles 0 to 43, since 299 - 256 = 43. Rectangle 44 is the first to keep
             // its own value.
             EXPECT_EQ(rects[43].lt.x, 299.0f) << "frame 299 counts as 43";
             EXPECT_EQ(rects[44].lt.x, 44.0f);
         }},
        {"affector time 0 and a translate that goes nowhere",
         R"(<f><SourceList><s type="billboard" name="b" file="tex/white.png"><texcoord value="0, 0, 1, 1"/></s></SourceList>
            <EffectList><e name="zero"><source type="Billboard" name="b"/><affector type="Color" end="0,0,0,0"/>
            <affector type="Translate" start="3, 3" end="3, 3" time="500"/></e></EffectList></f>)",
         true, 1, nullptr,
         [](EffectMan* m) {
             Effect* zero = m->newEffect(std::string("zero"));
             // The target equals the start, so the translate covers no distance and has no speed
             // to derive a time from; it must take no time rather than divide by zero.
             zero->setTarget({3, 3});
             m->onTimer(50);
             m->onTimer(50);
             EXPECT_EQ(zero->source()->getColor(), ColorI(0, 0, 0, 0)) << "the end colour at once";
             // The first tick starts both affectors, the second completes them, and this third one
             // finds them done and retires the effect.
             m->onTimer(50);
             EXPECT_EQ(m->activeCount(), 0u) << "finished";
         }},
        {"a truncated file", R"(<f><SourceList><s type="billboard" name="t" file="tex/white.png"/></SourceList><EffectList><e na)",
         false, 0, "could not be read", nullptr},
        {"a file that is not XML", "\x89PNG\r\n\x1a\n not an effect file", false, 0, "could not be read", nullptr},
        {"an empty file", "", false, 0, "could not be read", nullptr},
    };
    for (Case& c : cases) {
        // Loads add up, so what the previous case left has to go before this file's effects are
        // counted.
        effects_->clear();
        const std::string name = "datafiles/effect/damaged.eft";
        ASSERT_TRUE(write(name, c.file)) << c.what;
        // Set from inside the lambda, because capturedStderr returns the log and not the result of
        // the load.
        bool loaded = false;
        const std::string log = capturedStderr([&] { loaded = effects_->load(name); });
        EXPECT_EQ(loaded, c.loads) << c.what;
        if (c.effects) {
            EXPECT_EQ(effects_->effectCount(), c.effects) << c.what;
        }
        if (c.log) {
            EXPECT_NE(log.find(c.log), std::string::npos) << c.what << ": " << log;
        }
        if (c.check) c.check(effects_);
        effects_->freeAll();
        // One scene tick with the case's sets still attached to the root and all their billboards
        // returned, to see that the scene can go on with whatever the file left.
        tick(40);
    }
}

// One file's counts add up: its billboard sets hold at most kMaxFileBillboards
// between them, and the instances of one entry, each loading its source's node file
// again, at most kMaxEntryParticles particles, however many emitters that file holds.
TEST_F(EffectManTest, TheCountsOfAFileAreCappedTogether) {
    std::string emitters;
    // Five emitters of 1024 come to 5120 particles, more than the 4096 one entry may build, so
    // even a single instance goes over.
    for (int i = 0; i < 5; ++i) {
        emitters += "<node t=\"scene2d.particle\" id=\"e" + std::to_string(i) +
                    "\"><ParitlceInfo poolSize=\"1024\"><node t=\"scene2d.node\" id=\"dot\"/></ParitlceInfo></node>";
    }
    ASSERT_TRUE(write("nodes/big.x", R"(<p t="scene2d.particle" id="big"><ParitlceInfo poolSize="1024">
        <node t="scene2d.node" id="dot"/></ParitlceInfo></p>)"));
    ASSERT_TRUE(write("nodes/many.x", "<p t=\"scene2d.particle\" id=\"many\">" + emitters + "</p>"));
    std::string sets;
    // Five sets of 4096 ask for 20480 billboards where a file may have 16384.
    for (char name = 'a'; name <= 'e'; ++name) {
        sets += std::string("<s type=\"billboard\" name=\"") + name + "\" file=\"tex/white.png\" num=\"4096\"/>";
    }
    const std::string file = "<f><SourceList>" + sets + R"(</SourceList><EffectList>
        <e name="big" num="256"><source type="Particle" file="nodes/big.x"/></e>
        <e name="many" num="256"><source type="Particle" file="nodes/many.x"/></e>
        <e name="small" num="3"><source type="Particle" file="nodes/big.x"/></e></EffectList></f>)";
    ASSERT_TRUE(write("datafiles/effect/counts.eft", file));
    const std::string log = capturedStderr([&] { ASSERT_TRUE(effects_->load("datafiles/effect/counts.eft")); });

    // The allowance is used up in file order: four sets take 4096 each and the fifth gets none. It
    // still exists and can be found by name, with a pool of 0.
    const int32_t expectedSets[] = {4096, 4096, 4096, 4096, 0};
    int32_t total = 0;
    for (char name = 'a'; name <= 'e'; ++name) {
        const int32_t pool = effects_->findBillboardSet(HashString(std::string(1, name)))->getPoolSize();
        EXPECT_EQ(pool, expectedSets[name - 'a']) << name;
        total += pool;
    }
    EXPECT_EQ(total, EffectMan::kMaxFileBillboards);
    EXPECT_NE(log.find("billboard set e: 4096 billboards asked, 0 left of the file's 16384"), std::string::npos) << log;

    // Particles built by all the instances of each entry.
    const auto particles = [this](const char* name) {
        // All instances are held until the count is complete, for the same reason as in idle.
        std::vector<Effect*> taken;
        size_t built = 0;
        while (Effect* effect = effects_->newEffect(std::string(name))) {
            taken.push_back(effect);
            // Walks the node tree with a stack of its own, because the emitters of "many" sit
            // below a root node and their pools count as well.
            std::vector<Node2D*> nodes{static_cast<ParticleEffectSource*>(effect->source())->getParticleNode()};
            while (!nodes.empty()) {
                Node2D* node = nodes.back();
                nodes.pop_back();
                // The type check is what makes the cast valid; the tree may hold nodes of other
                // kinds.
                if (node->getType() == Node2D::KIND_PARTICLE) built += static_cast<ParticleNode*>(node)->poolSize();
                for (const ref_ptr<Node2D>& child : node->children()) nodes.push_back(child.get());
            }
        }
        for (Effect* effect : taken) effects_->freeEffect(effect);
        return std::make_pair(taken.size(), built);
    };
    // One instance builds 1024 particles, and 4096 / 1024 leaves room for 4 of the 256 asked.
    EXPECT_EQ(particles("big"), std::make_pair(size_t(4), size_t(4096)));
    // Emitters e0 to e3 take 1024 each and use up the allowance, e4 gets 0, and nothing is left
    // for a second instance.
    EXPECT_EQ(particles("many"), std::make_pair(size_t(1), size_t(4096)));
    // 3 times 1024 is 3072, below the cap, so all the instances asked for are made.
    EXPECT_EQ(particles("small"), std::make_pair(size_t(3), size_t(3072)));
    EXPECT_NE(log.find("effect big: 256 instances asked, 4 made: each builds 1024 particles, 4096 at most between them"),
              std::string::npos) << log;
    EXPECT_NE(log.find("particle node e4: 1024 particles asked, 0 left of the 4096 its effect may build"),
              std::string::npos) << log;
}

// Names inside an effect file stay among the program's files: a name leading out is
// one log line, and its source draws nothing.
TEST_F(EffectManTest, NamesInsideEffectFilesStayInTheProgramsFolders) {
    ASSERT_TRUE(write("../outside.x", R"(<p t="scene2d.particle" id="outside"><ParitlceInfo poolSize="2">
        <node t="scene2d.node" id="dot"/></ParitlceInfo></p>)"));
    ASSERT_TRUE(write("../outside.png", test::solidPng(2, 2, 255, 0, 0)));
    // This names a file that was really written, just outside the bundle, so it is refused for its
    // place and not for being absent.
    const std::string absolute = test::TestFolders::get().bundle() + "/../outside.x";
    ASSERT_TRUE(write("datafiles/effect/names.eft", R"(<f><SourceList>
        <s type="billboard" name="far" file="../outside.png"><texcoord value="0, 0, 1, 1"/></s></SourceList>
        <EffectList>
        <e name="billboard" num="4"><source type="Billboard" name="far"/></e>
        <e name="particle" num="4"><source type="Particle" file="../../outside.x"/></e>
        <e name="absolute" num="4"><source type="Particle" file=")" + absolute + R"("/></e>
        <e name="sprite" num="4"><source type="node2d" name="s"><sprite ref="datafiles/../../outside.x"/></source></e>
        </EffectList></f>)"));
    testing::internal::CaptureStdout();
    const std::string errors = capturedStderr([&] { ASSERT_TRUE(effects_->load("datafiles/effect/names.eft")); });
    const std::string refused = " lies outside the program's files; not loaded\n";
    // The comparison is exact: one line per name, in the order of the entries, although each entry
    // asks for four instances. A line for every instance would fail here.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "wren: node file: \"../../outside.x\"" + refused + "wren: node file: \"" + absolute + "\"" + refused +
                  "wren: node file: \"datafiles/../../outside.x\"" + refused);
    EXPECT_EQ(errors, "");
    for (const char* name : {"particle", "absolute", "sprite"}) {
        Effect* effect = effects_->newEffect(std::string(name));
        ASSERT_NE(effect, nullptr) << name;
        // A refused node file costs the effect only its node: the instance and its source are
        // there, and getNode gives null.
        EXPECT_EQ(static_cast<NodeEffectSourceBase*>(effect->source())->getNode(), nullptr) << name;
    }

    // The billboards' texture is refused when the set first draws.
    ASSERT_NE(effects_->newEffect(std::string("billboard")), nullptr);
    test::RecordingRender render;
    testing::internal::CaptureStdout();
    effects_->findBillboardSet(HashString("far"))->submitRender(&render);
    effects_->findBillboardSet(HashString("far"))->submitRender(&render);
    // Two draws but a single line: the refusal is remembered and not logged again in each frame.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "wren: texture: \"../outside.png\"" + refused);
    ASSERT_EQ(render.calls.size(), 2u);
    // The set still submits both calls, with a texture object that is present but has the id 0.
    EXPECT_EQ(render.calls[0].texture->getTextureId(), 0u);
}

TEST_F(EffectManTest, ASecondLoadAddsToTheFirst) {
    ASSERT_TRUE(loadEffects(kPools));
    const size_t first = effects_->effectCount();
    ASSERT_TRUE(loadEffects(kPools, "datafiles/effect/again.eft"));
    EXPECT_EQ(effects_->effectCount(), first * 2);
    // Both files declare "three" with 3 instances, and the second load adds to the same name
    // instead of replacing it. Sets are added too: 2 and 2 make 4.
    EXPECT_EQ(idle("three"), 6u);
    EXPECT_EQ(effects_->billboardSets().size(), 4u);
    // A load that fails returns false and leaves what was loaded before as it was.
    EXPECT_FALSE(effects_->load("datafiles/effect/missing.eft"));
    EXPECT_EQ(effects_->effectCount(), first * 2);
}

}  // namespace
}  // namespace kestrel
