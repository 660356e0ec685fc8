/*
 * Drives effects through their plays by hand and checks timing, placement and follow-up effects,
 * with billboards as the visible trace. newEffect starts an instance, and onTimer, advance or a
 * direct update steps it; update returns true while the play goes on and false once it is over. A
 * finished effect starts its triggers, tells its listener and shakes the camera if its entry asks
 * for that. The effects draw on two shared billboard sets, so a play that holds the single
 * billboard of the set "one" blocks others that need it. Positions are read back from a set's
 * active billboards, listed in the order they started.
 */
#include "Kestrel/src/scene/Effect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kestrel/src/scene/BillboardEffectSource.h"
#include "Kestrel/src/scene/CameraShakerInstance.h"
#include "tests/Kestrel/src/scene/EffectFixture.h"

namespace kestrel {
namespace {

// Effects without an affector, such as flash, deaf and burst, finish at their first step, while
// the 1000 ms tracks keep the others alive for a whole test. The triggers of flash mix two that
// can start with a name that has no entry and with "only", whose billboard set the test has used
// up beforehand. The entry deaf lacks enableListener, and group turns off following for both
// position and rotation.
const char* const kInstances = R"(<effects>
  <SourceList><s type="billboard" name="dots" file="tex/white.png" num="8"><texcoord value="0, 0, 1, 1"/></s>
    <s type="billboard" name="one" file="tex/white.png" num="1"><texcoord value="0, 0, 1, 1"/></s></SourceList>
  <EffectList>
    <e name="later" delay="300"><source type="Billboard" name="dots"/><affector type="Null" time="1000" delay="200"/></e>
    <e name="flash" enableListener="1" shake="t"><source type="Billboard" name="dots"/>
      <TriggerArrary><i value="land"/><i value="aimed"/><i value="unknown"/><i value="only"/></TriggerArrary></e>
    <e name="land"><source type="Billboard" name="dots"/><affector type="Null" time="1000"/></e>
    <e name="aimed" initAtTarget="1"><source type="Billboard" name="dots"/><affector type="Null" time="1000"/></e>
    <e name="only"><source type="Billboard" name="one"/><affector type="Null" time="1000"/></e>
    <e name="deaf"><source type="Billboard" name="dots"/></e>
    <e name="group" num="2" translate="0" rotation="0"><source type="Billboard" name="dots"/>
      <SiblingArrary><i value="land"/><i value="aimed"/></SiblingArrary></e>
    <e name="bare"><affector type="Null" time="10"/></e>
    <e name="burst"><source type="Billboard" name="one"/><TriggerArrary><i value="land"/></TriggerArrary></e>
    <e name="volley"><source type="Billboard" name="dots"/><affector type="Null" time="1000"/>
      <SiblingArrary><i value="burst"/></SiblingArrary></e>
  </EffectList>
</effects>)";

// Keeps the effects in the order they report, so a test can check who finished and that nobody was
// reported twice.
struct Listener : Effect::Listener {
    void onEffectFinished(Effect* effect) override { finished.push_back(effect); }
    std::vector<Effect*> finished;
};

struct Shaker : CameraShakerInstance {
    void onShakeStart() override { ++shakes; }
    int shakes = 0;
};

class EffectTest : public test::EffectTest {
protected:
    // The image is written before the effects load because both billboard sets name it. A skip in
    // the base SetUp does not end this function, hence the check.
    void SetUp() override {
        test::EffectTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(write("tex/white.png", test::solidPng(2, 2, 255, 255, 255)));
        ASSERT_TRUE(loadEffects(kInstances));
    }
    Effect* play(const char* name) { return effects_->newEffect(std::string(name)); }
    // Meant for effects with a billboard source, as the cast is not checked. The result is null
    // for a clone that has not been restarted yet.
    static Billboard* billboard(Effect* effect) {
        return static_cast<BillboardEffectSource*>(effect->source())->getBillboard();
    }
};

TEST_F(EffectTest, ADelayHoldsTheSourceAndItsTracksBack) {
    Effect* effect = play("later");
    ASSERT_NE(effect, nullptr);
    EffectAffector* track = effect->affectors()[0].get();
    // Two updates use up 200 of the 300 ms delay, so the effect reports that it goes on while its
    // billboard stays hidden at the far-off parking place. The third update reaches 300 exactly
    // and starts it.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(effect->update(100));
        EXPECT_FALSE(billboard(effect)->getVisible()) << "update " << i;
        EXPECT_EQ(billboard(effect)->getPosition(), Vector2F(EffectSource::kFarAway, 0)) << "untouched";
        EXPECT_EQ(track->getElapsed(), 0);
    }
    EXPECT_TRUE(effect->update(100));
    EXPECT_TRUE(billboard(effect)->getVisible()) << "started";
    EXPECT_EQ(track->getElapsed(), 0) << "stepped with what was left: nothing";
    EXPECT_EQ(billboard(effect)->getPosition(), Vector2F(0, 0)) << "placed";

    // A 250 ms tick on 100 ms left steps the tracks with the other 150.
    effect->restart(1);
    effect->update(200);
    effect->update(250);
    // The track has a delay of its own of 200 ms, and its elapsed time already counts during that
    // delay: it reads 150 here, not 0.
    EXPECT_EQ(track->getElapsed(), 150);
}

TEST_F(EffectTest, FinishingStartsTriggersTellsTheListenerAndShakes) {
    Shaker shaker;
    effects_->setCameraShaker(&shaker);
    // Its 1000 ms track outlasts both timer calls below, so the billboard stays taken when flash
    // tries to trigger another "only".
    Effect* only = play("only");  // exhausts the one-billboard set's only instance
    ASSERT_NE(only, nullptr);
    Effect* flash = play("flash");
    ref_ptr<Listener> listener(new Listener());
    flash->setListener(listener.get());
    // Three different vectors, so that the trigger positions show which of them went in: position
    // and offset give the place where flash ends, and the target is added on top for an effect
    // with initAtTarget.
    flash->setPosition({100, 100});
    flash->setTarget({50, 0});
    flash->source()->setOffset({10, 0});

    // A billboard without tracks finishes at its first tick; its triggers start
    // where it ended and are advanced in the same tick.
    effects_->onTimer(50);
    ASSERT_EQ(listener->finished, (std::vector<Effect*>{flash}));
    EXPECT_EQ(flash->getListener(), nullptr) << "dropped with the play";
    EXPECT_EQ(shaker.shakes, 1);
    EXPECT_EQ(effects_->activeCount(), 3u) << "only, land and aimed: the exhausted and the unknown are skipped";
    BillboardSet* dots = effects_->findBillboardSet(HashString("dots"));
    std::vector<Vector2F> places;
    for (Billboard* b : dots->activeBillboards()) places.push_back(b->getPosition());
    // Land at the flash's end, aimed at its target as well.
    EXPECT_EQ(places, (std::vector<Vector2F>{{110, 100}, {160, 100}}));
    effects_->onTimer(50);
    EXPECT_EQ(listener->finished.size(), 1u) << "told once";
    EXPECT_EQ(shaker.shakes, 1);
}

TEST_F(EffectTest, AListenerNeedsTheFilesPermissionAndGoesWithThePlay) {
    ref_ptr<Listener> listener(new Listener());
    Effect* deaf = play("deaf");
    // Without enableListener in its entry the effect drops the listener on the spot, so even the
    // finish in the next timer call goes unreported.
    deaf->setListener(listener.get());
    EXPECT_EQ(deaf->getListener(), nullptr);
    effects_->onTimer(50);
    EXPECT_TRUE(listener->finished.empty());

    Effect* flash = play("flash");
    flash->setListener(listener.get());
    effects_->freeEffect(flash);
    EXPECT_TRUE(listener->finished.empty()) << "freed, not finished";
    // The same instance comes back, which is what makes the check meaningful: a listener left over
    // from the freed play would still be hanging on it.
    Effect* again = play("flash");
    ASSERT_EQ(again, flash);
    EXPECT_EQ(again->getListener(), nullptr) << "a restart drops it";
    effects_->freeAll();
}

TEST_F(EffectTest, ANewDelayCountsFromTheNextPlay) {
    Effect* effect = play("deaf");
    // The running play keeps the delay it started with, so the first update below still ends it.
    // The 500 ms take hold when the instance is started again: 400 leaves it waiting, and 100 more
    // starts and finishes it in one step, as it has no track.
    effect->setDelayTime(500);
    EXPECT_TRUE(billboard(effect)->getVisible()) << "this play started at once";
    EXPECT_FALSE(effect->update(100));
    effects_->freeEffect(effect);
    Effect* next = play("deaf");
    ASSERT_EQ(next, effect);
    EXPECT_FALSE(billboard(next)->getVisible());
    EXPECT_TRUE(next->update(400));
    EXPECT_FALSE(next->update(100)) << "started after 500 ms, and done";
}

TEST_F(EffectTest, SiblingsStartBesideAndTheFlagsHoldTheSourceStill) {
    Effect* group = play("group");
    group->setPosition({7, 8});
    group->setRotation(30);
    // Called after the position is set, because the siblings start where the group stands at that
    // moment. aimed lands on the same (7, 8) as land, since the group was given no target to add.
    group->startSiblings();
    BillboardSet* dots = effects_->findBillboardSet(HashString("dots"));
    std::vector<Vector2F> places;
    for (Billboard* b : dots->activeBillboards()) places.push_back(b->getPosition());
    // The group's own billboard waits far off: it follows neither position nor turn.
    EXPECT_EQ(places, (std::vector<Vector2F>{{EffectSource::kFarAway, 0}, {7, 8}, {7, 8}}));
    group->update(50);
    EXPECT_EQ(group->source()->getPosition(), Vector2F(EffectSource::kFarAway, 0));
    EXPECT_EQ(group->source()->getRotation(), 0.0f);
}

// A sibling that ends at its 0 ms start has started its triggers; the next pass does not
// step it again (it would start them a second time).
TEST_F(EffectTest, ASiblingDoneAtItsStartIsNotSteppedAgain) {
    Effect* volley = play("volley");
    // burst has no track, so it ends within this call and starts land. By the time the count is
    // taken, volley and land are both playing.
    volley->startSiblings();
    const size_t started = effects_->activeCount();
    effects_->advance(50);
    EXPECT_LE(effects_->activeCount(), started) << "no second landing";
    size_t landings = 0;
    // volley and land draw on the set "dots" while burst uses "one", so this count shows landings
    // without burst getting in the way.
    for (Billboard* b : effects_->findBillboardSet(HashString("dots"))->activeBillboards()) landings += b ? 1 : 0;
    EXPECT_EQ(landings, 2u) << "the volley's own and one landing";
}

TEST_F(EffectTest, AnAttachedNodeLeadsTheSource) {
    ref_ptr<Node2D> node = manager_->createNode2D("ship", Node2D::KIND_NODE);
    node->addTransformUnit(TU_TRANSLATE)->setTranslate({-3, 2});
    Effect* effect = play("land");
    effect->setPosition({50, 50});
    // An attached node takes precedence over the effect's own position, which is kept and comes
    // back after detach. Both changes reach the source with the next update, not at the call
    // itself. The node needs no parent for this; its own translation gives the place.
    effect->attach(node.get());
    effect->update(50);
    EXPECT_EQ(effect->source()->getPosition(), Vector2F(-3, 2));
    effect->detach();
    effect->update(50);
    EXPECT_EQ(effect->source()->getPosition(), Vector2F(50, 50));
}

TEST_F(EffectTest, ClonesShareTheFileButNotThePlay) {
    Effect* original = play("group");
    original->setPosition({1, 2});
    original->setSpeed(3);
    // A clone keeps what the file says, such as the name, the siblings, the follow flags and the
    // billboard set, and starts afresh in what a play sets, such as position and speed.
    ref_ptr<Effect> copy = original->clone();
    EXPECT_EQ(copy->getName(), original->getName());
    EXPECT_EQ(copy->siblingNames().size(), 2u);
    EXPECT_FALSE(copy->followsPosition());
    EXPECT_EQ(copy->getPosition(), Vector2F(0, 0));
    EXPECT_EQ(copy->getSpeed(), 1.0f);
    auto* source = static_cast<BillboardEffectSource*>(copy->source());
    EXPECT_EQ(source->getSet(), static_cast<BillboardEffectSource*>(original->source())->getSet());
    EXPECT_EQ(source->getBillboard(), nullptr) << "no billboard until restarted";
    copy->restart(1);
    EXPECT_NE(source->getBillboard(), nullptr);
    copy->restart(1);
    // One billboard belongs to the group, which is still playing, and one to the copy.
    EXPECT_EQ(effects_->findBillboardSet(HashString("dots"))->activeBillboards().size(), 2u)
        << "a second restart does not take a second billboard";
    // The copy was started by hand with restart, so it is stopped by hand too.
    source->stop();

    // Without a source an effect never finishes by itself.
    Effect* bare = play("bare");
    // The 10 ms track is long over after 250 ms, yet the updates keep returning true, so the end
    // of the tracks alone does not finish an effect.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(bare->update(50));
    EXPECT_FALSE(bare->getVisibe());
}

}  // namespace
}  // namespace kestrel
