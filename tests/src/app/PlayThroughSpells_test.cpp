// The spells a player can cast, played through by taps alone on the sample game, as the
// play-through plays it. The spell factory and the attack's troop strip offer the
// attacker only the spells that act for the attacker, and each of them, dropped from
// the air ship, changes in the battle what it is said to change, seen tick by tick on
// the agents: the fire ball the defence's hit points, the healing the raiders' hit
// points, the berserk their speed and damage. The live defence is opened by a tap on
// the attack warning's strip away from its title; there the defender also has the
// strengthen, which raises the hit points of what stands where it falls. The freeze,
// which acts on nothing for the attacker and for the defender only on the tick it ends
// (after the sample's short defence is over), is offered to nobody.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/SpellEffectMgr.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/fight/obj/buffs/BuffBase.h"
#include "src/fight/obj/buffs/StrengthenBuff.h"
#include "src/fight/obj/buffs/WildBuff.h"
#include "src/game/controller/BuildingDragController.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/battle/DefendState.h"
#include "src/state/battle/EmbattleState.h"
#include "src/state/home/BuildingWindows.h"
#include "src/state/production/CreateSpellWindow.h"
#include "src/state/shell/XMessageBox.h"
#include "src/state/worldmap/BigMapState.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/PlayerHand.h"
#include "tests/support/SampleGame.h"
#include "tests/support/SampleGameFlowTest.h"
#include "wren/actions/ActionManager.h"
#include "wren/extension/TableView.h"

namespace {

using skyfort::test::onScreen;
using skyfort::test::PlayerHand;
using skyfort::test::SampleGame;

uint32_t spellKey(const char* name) { return kestrel::HashString(name).id(); }

// The spells that act for the attacker, and the buff each makes.
const std::map<uint32_t, int32_t>& attackerSpells() {
    static const std::map<uint32_t, int32_t> spells = {{spellKey("FireBallSpell"), BuffBase::kFire},
                                                       {spellKey("HealingSpell"), BuffBase::kHeal},
                                                       {spellKey("BerserkSpell"), BuffBase::kBerserk}};
    return spells;
}

// What the spells of a battle do, judged at the end of every fight tick on the agents
// they act on: each live buff against what it did since the tick before. A side's kind
// is noted as cast when its buff runs, as acting when its change showed, and a change
// other than the one it is said to make is a fault.
class SpellWatch {
public:
    using Kind = std::pair<int32_t, int32_t>;  // side (1 attacker, 2 defender), buff kind

    SpellWatch() {
        FightModel::instance().setTickEndHook([this] { tick(); });
    }
    ~SpellWatch() { FightModel::instance().setTickEndHook(nullptr); }
    SpellWatch(const SpellWatch&) = delete;
    SpellWatch& operator=(const SpellWatch&) = delete;

    std::set<Kind> cast;
    std::set<Kind> acted;
    std::vector<std::string> faults;

private:
    struct Look {
        const GameObject* object = nullptr;
        float hp = 0.0f;
        int32_t maxHp = 0;
        float speed = 0.0f;
        float damage = 0.0f;
        uint8_t berserk = 0;
        uint8_t healShown = 0;
        bool dead = false;
        bool ship = false;
        int32_t kind = 0;
        XPoint<float> at;
    };
    struct BuffLook {
        int32_t ticks = 0;
        float tickTimer = 0.0f;
        bool finished = false;
    };
    using Looks = std::map<const AgentObject*, Look>;

    static Look look(AgentObject& agent) {
        Look l;
        l.object = agent.gameObject;
        l.hp = agent.hp;
        l.maxHp = agent.maxHp;
        l.speed = agent.speed;
        l.dead = agent.dead != 0;
        l.healShown = agent.healShown;
        l.at = agent.position;
        l.kind = agent.kind;
        if (const TargetingSystem* aim = agent.getTargetingSystem()) {
            l.damage = aim->damage;
            l.berserk = aim->berserk;
        }
        const SoldierBase* soldier = asSoldier(&agent);
        l.ship = soldier && soldier->isAirShip;
        return l;
    }
    static bool near(float a, float b) { return std::fabs(a - b) <= 1e-3f * std::max(1.0f, std::fabs(b)); }
    static bool inArea(const BuffBase& buff, const XPoint<float>& at) {
        const float dx = at.x - buff.dropPoint.x;
        const float dy = at.y - buff.dropPoint.y;
        return dx * dx + dy * dy <= buff.radiusSq;
    }
    static void fault(std::vector<std::string>& list, const std::string& what) {
        if (list.size() < 20) list.push_back(what + " at " + std::to_string(VideoMgr::instance().clock) + " ms");
    }
    void fault(const std::string& what) { fault(faults, what); }

    // Both ticks saw the same agent alive before: the ones a change can be read on.
    template <typename Judge>
    void pairs(const Looks& now, bool attackers, Judge&& judge) const {
        for (const auto& [agent, after] : now) {
            const auto before = agents_.find(agent);
            if (before == agents_.end() || before->second.object != after.object || before->second.dead) continue;
            if (AgentRegistry::instance().attackerUnits().contains(agent) != attackers) continue;
            judge(before->second, after);
        }
    }

    void judge(const BuffBase& buff, const BuffLook& before, const Looks& now) {
        const int32_t side = buff.side == 1 ? 1 : 2;
        const Kind kind{side, buff.buffType};
        if (before.finished) return;
        switch (buff.buffType) {
        case BuffBase::kFire:
            // A step burns every agent of the defence at once: a unit by the step's
            // share, anything else by the share times the spell's modulus.
            if (buff.ticks >= before.ticks || side != 1) break;
            pairs(now, false, [&](const Look& was, const Look& is) {
                if (is.dead) return;
                const float burn = buff.perTick * (was.kind == 1 ? 1.0f : buff.modulus);
                if (is.hp > was.hp - burn + 1e-3f * std::max(1.0f, burn)) {
                    fault("a fire ball's step burnt a defence from " + std::to_string(was.hp) + " to " +
                          std::to_string(is.hp) + " only");
                } else {
                    acted.insert(kind);
                }
            });
            break;
        case BuffBase::kHeal:
            // A step heals every raider but the air ships, and marks them healed.
            if (buff.tickTimer >= before.tickTimer || side != 1) break;
            pairs(now, true, [&](const Look& was, const Look& is) {
                if (is.dead || is.ship) return;
                if (!buff.isFinished() && !is.healShown) fault("a healing's step marked a raider unhealed");
                if (was.hp + 1e-3f < static_cast<float>(was.maxHp) && is.hp > was.hp) acted.insert(kind);
            });
            break;
        case BuffBase::kBerserk: {
            if (side != 1) break;
            const auto& wild = static_cast<const WildBuff&>(buff);
            pairs(now, true, [&](const Look& was, const Look& is) {
                if (is.dead || is.ship || was.berserk || !is.berserk) return;
                if (near(is.speed, was.speed * wild.speedFactor) && near(is.damage, was.damage * wild.attackFactor)) {
                    acted.insert(kind);
                } else {
                    fault("a berserk made a raider's speed " + std::to_string(is.speed) + " of " +
                          std::to_string(was.speed) + " and its damage " + std::to_string(is.damage) + " of " +
                          std::to_string(was.damage));
                }
            });
            break;
        }
        case BuffBase::kStrengthen: {
            const auto& strengthen = static_cast<const StrengthenBuff&>(buff);
            pairs(now, side == 1, [&](const Look& was, const Look& is) {
                if (is.maxHp <= was.maxHp) return;
                const auto raised = static_cast<int32_t>(double(was.maxHp) * (1.0 + double(strengthen.factor)));
                if (side == 2 && is.maxHp == raised && inArea(buff, is.at)) {
                    acted.insert(kind);
                } else {
                    fault("a strengthen raised an agent from " + std::to_string(was.maxHp) + " to " +
                          std::to_string(is.maxHp));
                }
            });
            break;
        }
        default: break;
        }
    }

    void tick() {
        Looks now;
        const AgentRegistry& registry = AgentRegistry::instance();
        for (const AgentList* list : {&registry.attackerUnits(), &registry.attackTargets()}) {
            for (const auto& agent : *list) {
                if (agent) now[agent.get()] = look(*agent);
            }
        }
        std::map<uint64_t, BuffLook> buffs;
        for (const auto& [order, live] : SpellEffectMgr::instance().liveBuffs()) {
            const BuffBase& buff = *live.buff;
            cast.insert({buff.side == 1 ? 1 : 2, buff.buffType});
            const auto before = buffs_.find(order);
            if (before != buffs_.end()) judge(buff, before->second, now);
            buffs[order] = {buff.ticks, buff.tickTimer, buff.isFinished()};
        }
        buffs_ = std::move(buffs);
        agents_ = std::move(now);
    }

    Looks agents_;
    std::map<uint64_t, BuffLook> buffs_;
};

class SpellsPlayThrough : public skyfort::test::SampleGameFlowTest {
protected:
    // The sample game in English, a returning mankind player at home, the notices of the
    // first entry put away by the back key.
    void startHome(SampleGame& game) {
        ASSERT_TRUE(game.started) << "the sample game did not start";
        ASSERT_NE(game.reachHome(), nullptr) << "no home screen";
        PlayerHand hand(game);
        for (const char* name : {"GameActivityNoticeState", "GameActivityState"}) {
            for (int press = 0; press < 3 && hand.state(name); ++press) hand.back(30);
            ASSERT_EQ(hand.state(name), nullptr) << name << " stays";
        }
    }

    static GameObject* buildingOf(uint32_t record) {
        const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
        const BuildingCenter::TypeList* list = buildings ? buildings->buildingsOfType(record) : nullptr;
        return list && !list->empty() ? list->front() : nullptr;
    }
    // Where the design shows a point of the scene.
    static wren::Vec2 onView(const kestrel::Vector2F& scene) {
        kestrel::Vector2F design;
        GameController::instance().toScreen(scene, design);
        return {design.x, design.y};
    }
    // The kinds of spell the troop strip holds (the record names of its entries that
    // are spells), in its order.
    static std::vector<uint32_t> spellsOf(const TroopTableView& strip) {
        std::vector<uint32_t> spells;
        const DataCenter* data = GameWorld::instance().dateCenter();
        for (const TroopEntry& entry : strip.entries()) {
            const IDatabaseObject* record = data ? data->data(entry.type) : nullptr;
            if (record && record->value({DataKeys::Class, 0}).asString() == "Spell") {
                spells.push_back(entry.type);
            }
        }
        return spells;
    }
    // The strip's cell of the entry, tapped where it shows.
    static void tapEntry(PlayerHand& hand, TroopTableView& strip, uint32_t type, int after) {
        const auto& entries = strip.entries();
        ssize_t index = -1;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].type == type) index = ssize_t(i);
        }
        ASSERT_GE(index, 0) << "the strip has no entry " << type;
        wren::extension::TableViewCell* cell = strip.getTableView()->cellAtIndex(index);
        ASSERT_TRUE(cell && !cell->getChildren().empty()) << "the strip's cell " << index << " is not drawn";
        ASSERT_TRUE(hand.tap(cell->getChildren().at(0), after)) << "the strip's cell " << index << " does not show";
    }
};

// The spell factory lists the attacker's spells; the attack's strip holds each of them;
// each dropped from the air ship acts in the battle.
TEST_F(SpellsPlayThrough, EverySpellTheAttackerIsOfferedActsInTheBattle) {
    kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    ASSERT_TRUE(folders.writeWritable(".settings", "<lan value=\"0\"/>"));
    SampleGame game(folders.writable());
    ASSERT_NO_FATAL_FAILURE(startHome(game));
    PlayerHand hand(game);

    // The spell factory's list: the attacker's spells, each of them.
    GameObject* factory = buildingOf(spellKey("MagicAssociation"));
    ASSERT_NE(factory, nullptr);
    game.tap(onView(factory->scenePosition()));
    hand.frames(30);
    ASSERT_TRUE(hand.tap(GameController::instance().operationBar().button(OP_CREATE_SPELLS))) << "no spells' button";
    auto* window = dynamic_cast<CreateSpellWindow*>(BuildingPopWindow::findWindow(CreateSpellWindow::kWindowId));
    ASSERT_TRUE(window && onScreen(window->panel())) << "no spell factory's window";
    std::set<uint32_t> listed;
    for (int32_t i = 0; i < window->unitCount(); ++i) {
        if (const IDatabaseObject* spell = window->units().at(size_t(i))) listed.insert(spell->id());
    }
    std::set<uint32_t> acting;
    for (const auto& [spell, kind] : attackerSpells()) acting.insert(spell);
    EXPECT_EQ(listed, acting) << "the spell factory offers other spells than the attacker's";
    hand.back(30);
    EXPECT_FALSE(onScreen(window->panel())) << "the back key leaves the spell factory open";
    // The selection let go by a tap on open ground.
    if (GameController::instance().dragController().selected()) game.tap({568, 130});
    hand.frames(20);

    // The opponent searched from the world map; the battle preparation.
    wren::ui::Widget* goManor = hand.find(hand.screen("HomeState"), "BtnGoManor");
    ASSERT_TRUE(hand.until([&] { return goManor && goManor->isTouchEnabled(); }, 120));
    ASSERT_TRUE(hand.tap(goManor, 1));
    ASSERT_TRUE(hand.until([&] {
        wren::ui::Widget* search = hand.find(hand.screen("BigMapState"), "BtnOnLine");
        return search && search->isTouchEnabled() && !PlayerHand::curtainDown();
    }, 600)) << "no world map";
    ASSERT_TRUE(hand.tapIn("BigMapState", "BtnOnLine")) << "no opponent search";
    // The sample's hall opens the fight mode: neither search shows a lock.
    EXPECT_EQ(skyfort::test::shownNamed(hand.screen("BigMapMatchState"), "Image_lock"), nullptr)
        << "a lock on an open search";
    ASSERT_TRUE(hand.tapIn("BigMapMatchState", "btn_search_normal", 1)) << "no common search";
    auto* war = dynamic_cast<EmbattleState*>(game.app->findState("WarState"));
    ASSERT_TRUE(war && hand.reach("WarState")) << "the search found no opponent";

    // The first team's route across the base, its flag, the countdown, the strip.
    ASSERT_TRUE(hand.tap(war->teamButton(0), 20)) << "no first team";
    hand.drag(PlayerHand::line({300.0f, 310.0f}, {600.0f, 298.0f}, 15));
    hand.frames(10);
    ASSERT_TRUE(war->isFlagButtonVisible()) << "the drawn route put up no flag";
    ASSERT_TRUE(hand.tap(war->getFlagOkButton(), 1));
    wren::ui::Widget* countdown = war->widget("Image_Countdown");
    ASSERT_TRUE(hand.until([&] { return !onScreen(countdown); }, 300)) << "the countdown never ended";
    TroopTableView& strip = war->troopTable();
    ASSERT_FALSE(strip.entries().empty()) << "no troop strip";

    // Only the attacker's spells, every one of them.
    const std::vector<uint32_t> offered = spellsOf(strip);
    EXPECT_EQ(std::set<uint32_t>(offered.begin(), offered.end()), acting)
        << "the strip offers the attacker other spells than those that act for the attacker";

    // Soldiers of the strip's first kind on board first, then one of each spell: the
    // spells fall among the soldiers landed before them.
    for (int i = 0; i < 5; ++i) ASSERT_NO_FATAL_FAILURE(tapEntry(hand, strip, strip.entries().front().type, 20));
    for (uint32_t spell : offered) ASSERT_NO_FATAL_FAILURE(tapEntry(hand, strip, spell, 40));
    ASSERT_TRUE(hand.until([&] { return war->isFlagButtonVisible() && war->dropsIdle(); }, 1200))
        << "no flag once the ship arrived";
    ASSERT_TRUE(hand.tap(war->getFlagOkButton(), 1));
    // The one team added is confirmed: the launch asks nothing of the ships never added.
    EXPECT_EQ(war->addedCount(), 1);
    SpellWatch watch;
    ASSERT_TRUE(hand.tap(war->widget("Button_OK"), 1)) << "no launch";
    EXPECT_FALSE(XMessageBox::instance()->isActive()) << "the launch asks about teams never added";

    DefendState* battle = nullptr;
    ASSERT_TRUE(hand.until([&] {
        battle = DefendState::find();
        return battle && battle->isActive() && !PlayerHand::curtainDown();
    }, 900)) << "no battle after the launch";
    // Each spell's kind acts once it falls (the fire ball after its 3 s wait).
    std::set<SpellWatch::Kind> wanted;
    for (const auto& [spell, kind] : attackerSpells()) wanted.insert({1, kind});
    hand.until([&] { return watch.acted == wanted || !watch.faults.empty(); }, 60 * 40);
    EXPECT_EQ(watch.cast, wanted) << "the spells cast in the battle are not those dropped";
    EXPECT_EQ(watch.acted, wanted) << "a spell dropped changed nothing it is said to change";
    for (const std::string& fault : watch.faults) ADD_FAILURE() << fault;

    // The battle ended from its button.
    ASSERT_TRUE(hand.tap(hand.find(battle->root(), "Button_end_war"))) << "no button to end the battle";
    ASSERT_TRUE(hand.confirm());
    wren::ui::Widget* resultTop = hand.find(battle->root(), "bg_result_top");
    EXPECT_TRUE(hand.until([&] { return onScreen(resultTop); }, 600)) << "no result panel";
}

// The attack warning's strip opens the defence's details wherever it is tapped; in the
// live defence the defender's strengthen acts for the defence.
TEST_F(SpellsPlayThrough, TheWarningStripOpensTheDefenceWhereTheDefendersStrengthenActs) {
    kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    ASSERT_TRUE(folders.writeWritable(".settings", "<lan value=\"0\"/>"));
    SampleGame game(folders.writable());
    ASSERT_NO_FATAL_FAILURE(startHome(game));
    PlayerHand hand(game);

    // The attack is announced 20 s after the start: its warning slides in.
    game.clock.advanceMicros(20LL * 1000 * 1000);
    BaseAppState* schedule = game.app->findState("DefendTimeState");
    ASSERT_TRUE(schedule && schedule->isActive());
    wren::ui::Widget* warning = hand.find(schedule->root(), "defense_time");
    ASSERT_TRUE(hand.until([&] {
        return onScreen(warning) && warning->getActionManager()->getNumberOfRunningActionsInTarget(warning) == 0;
    }, 60 * 5)) << "no attack was announced";

    // A point of the strip that none of its words, figures or bars cover.
    const wren::Size size = warning->getContentSize();
    wren::Vec2 bare;
    bool found = false;
    for (float y = 4.0f; y < size.height && !found; y += 6.0f) {
        for (float x = 4.0f; x < size.width && !found; x += 6.0f) {
            bool covered = false;
            for (wren::Node* child : warning->getChildren()) {
                if (child->isVisible() && child->getBoundingBox().containsPoint({x, y})) covered = true;
            }
            if (!covered) {
                bare = warning->convertToWorldSpace({x, y});
                found = true;
            }
        }
    }
    ASSERT_TRUE(found) << "every point of the strip is covered";
    game.tap(bare);
    hand.frames(10);
    wren::ui::Widget* cell = skyfort::test::shownNamed(schedule->root(), "cloneCell");
    ASSERT_NE(cell, nullptr) << "a tap on the strip away from its title opens no details";

    // Defend now: the live defence over the base, its countdown over.
    ASSERT_TRUE(hand.tap(skyfort::test::shownNamed(cell, "btn_now_defense"), 1));
    DefendState* battle = nullptr;
    ASSERT_TRUE(hand.until([&] {
        battle = DefendState::find();
        return battle && battle->isActive() && !PlayerHand::curtainDown();
    }, 900)) << "Defend now did not bring the defence";
    wren::ui::Widget* countdown = hand.find(battle->root(), "Image_Countdown");
    hand.until([&] { return !onScreen(countdown); }, 300);

    // The defender's table: the strengthen besides his own spells, no freeze.
    TroopTableView& table = battle->troopTable();
    const std::vector<uint32_t> spells = spellsOf(table);
    const std::set<uint32_t> held(spells.begin(), spells.end());
    EXPECT_EQ(held.count(spellKey("StrengthenSpell")), 1u) << "the defender has no strengthen";
    EXPECT_EQ(held.count(spellKey("IceSpell")), 0u) << "the defender is offered a freeze that never acts";

    // The strengthen dropped on the town hall: what stands there gains its hit points.
    SpellWatch watch;
    GameObject* hall = buildingOf(spellKey("TownHall"));
    ASSERT_NE(hall, nullptr);
    ASSERT_NO_FATAL_FAILURE(tapEntry(hand, table, spellKey("StrengthenSpell"), 2));
    game.tap(onView(hall->scenePosition()));
    hand.until([&] { return !watch.acted.empty() || !watch.faults.empty(); }, 60 * 2);
    EXPECT_EQ(watch.cast, (std::set<SpellWatch::Kind>{{2, BuffBase::kStrengthen}}))
        << "the strengthen is not cast as the defender's";
    EXPECT_EQ(watch.acted, (std::set<SpellWatch::Kind>{{2, BuffBase::kStrengthen}}))
        << "the defender's strengthen raised nothing";
    for (const std::string& fault : watch.faults) ADD_FAILURE() << fault;
}

}  // namespace
