/*
 * Checks how movement bodies hold their targets, run group by group, cope with joining and leaving
 * during a run, and turn a step between cells into a waypoint. A recording body stands in for the
 * real ones: each update appends its name and the state to one shared log, so a whole run is
 * compared as a single string. That log and the destruction counter are static and outlive a test,
 * so a test clears the one it reads before using it. The stepping test is a table of cases, all
 * run over the same placed buildings.
 */
#include "src/fight/obj/movement/MoveBodyBase.h"

#include <gtest/gtest.h>

#include <string>

#include "src/fight/grid/Path.h"
#include "src/fight/obj/movement/GroupBase.h"
#include "tests/src/fight/BattleGround.h"

namespace {

using fighttest::BattleGroundTest;
using fighttest::place;
using Kind = MoveBodyGroups::Kind;

// Counts its destruction, to see who lets an agent go.
struct CountedAgent : AgentObject {
    ~CountedAgent() override { ++destroyed; }
    static inline int destroyed = 0;
};

// Making one is enough to enter it in the group of its kind: the tests call runAll without
// registering anything.
struct Body : MoveBodyBase {
    Body(AgentObject* agent, Kind kind, std::string name) : MoveBodyBase(agent, kind), name(std::move(name)) {}
    void update(int32_t state, float) override {
        log += name + "@" + std::to_string(state) + " ";
        if (onUpdate) onUpdate(*this);
    }
    void onTargetChanged() override { ++targetChanges; }

    std::string name;
    int targetChanges = 0;
    // A plain function pointer, so a callback cannot capture; whatever it shares with its test has
    // to be static.
    void (*onUpdate)(Body&) = nullptr;
    static inline std::string log;
};

// The local owner reference ends on return, so a freshly created agent lives on through its body,
// which the tests reach with getBody().
kestrel::ref_ptr<Body> makeBody(Kind kind, const std::string& name, AgentObject* agent = nullptr) {
    kestrel::ref_ptr<AgentObject> owner = agent ? agent : AgentObject::create();
    return MoveBodyBase::create<Body>(owner.get(), kind, name);
}

TEST_F(BattleGroundTest, TargetsAreHeldAndHandedOver) {
    CountedAgent::destroyed = 0;
    kestrel::ref_ptr<Body> body = makeBody(Kind::Army, "a");
    body->setTarget(AgentObject::create<CountedAgent>());
    // The temporary reference from create is gone by now, so the count of 1 is the body's own
    // hold.
    EXPECT_EQ(body->getTarget()->getRefCount(), 1);
    EXPECT_EQ(body->targetChanges, 1);

    AgentObject* first = body->getTarget();
    // The body is the sole keeper here, so letting go of the old target before taking the new one
    // would destroy it.
    body->setTarget(first);  // the same target: kept, still told
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(body->targetChanges, 2);

    body->setTarget(AgentObject::create<CountedAgent>());  // the old one had no other keeper
    EXPECT_EQ(CountedAgent::destroyed, 1);
    body->clearTarget();
    EXPECT_EQ(body->getTarget(), nullptr);
    EXPECT_EQ(CountedAgent::destroyed, 2);
    // Three setTarget calls make three; clearTarget releases the target without calling
    // onTargetChanged.
    EXPECT_EQ(body->targetChanges, 3);
}

TEST_F(BattleGroundTest, GroupsRunInTheirFixedOrder) {
    Body::log.clear();
    MoveBodyGroups& groups = MoveBodyGroups::instance();
    kestrel::ref_ptr<Body> home = makeBody(Kind::Home, "home");
    kestrel::ref_ptr<Body> air = makeBody(Kind::Air, "air");
    kestrel::ref_ptr<Body> army1 = makeBody(Kind::Army, "army1");
    kestrel::ref_ptr<Body> nanny = makeBody(Kind::Nanny, "nanny");
    kestrel::ref_ptr<Body> army2 = makeBody(Kind::Army, "army2");
    groups.runAll(3, 0.05f);
    // Groups run nanny, army, air, home whatever the order of creation; within a group the earlier
    // body goes first.
    EXPECT_EQ(Body::log, "nanny@3 army1@3 army2@3 air@3 home@3 ");

    // A body whose agent died leaves at the next run without being updated.
    Body::log.clear();
    army1->getBody()->dead = 1;
    groups.runAll(3, 0.05f);
    EXPECT_EQ(Body::log, "nanny@3 army2@3 air@3 home@3 ");
    EXPECT_FALSE(groups.group(Kind::Army).contains(army1.get()));
    // The group has given up its reference, leaving only the local one.
    EXPECT_EQ(army1->getRefCount(), 1);

    groups.clearAll();
    for (Kind kind : {Kind::Army, Kind::Air, Kind::Nanny, Kind::Home}) EXPECT_EQ(groups.group(kind).size(), 0u);
    Body::log.clear();
    groups.runAll(3, 0.05f);
    EXPECT_EQ(Body::log, "");
}

TEST_F(BattleGroundTest, BodiesJoinAndLeaveDuringARun) {
    Body::log.clear();
    GroupBase& army = MoveBodyGroups::instance().group(Kind::Army);
    static kestrel::ref_ptr<Body> later;
    static kestrel::ref_ptr<Body> spawned;
    kestrel::ref_ptr<Body> first = makeBody(Kind::Army, "first");
    kestrel::ref_ptr<Body> second = makeBody(Kind::Army, "second");
    later = makeBody(Kind::Army, "later");
    // The first drops the one after it and makes a new one; the second leaves by itself.
    first->onUpdate = [](Body&) {
        MoveBodyGroups::remove(Kind::Army, later.get());
        later = nullptr;  // its last keeper: destroyed in the middle of the run
        if (!spawned) spawned = makeBody(Kind::Army, "spawned");
    };
    second->onUpdate = [](Body& self) { MoveBodyGroups::remove(Kind::Army, &self); };
    MoveBodyGroups::instance().runAll(3, 0.05f);
    // The removed body is skipped although it was still due, and the one added during the run gets
    // its update in the same run.
    EXPECT_EQ(Body::log, "first@3 second@3 spawned@3 ");
    EXPECT_EQ(army.size(), 2u);
    EXPECT_TRUE(army.contains(first.get()));
    EXPECT_TRUE(army.contains(spawned.get()));

    Body::log.clear();
    first->onUpdate = nullptr;
    MoveBodyGroups::instance().runAll(1, 0.05f);
    EXPECT_EQ(Body::log, "first@1 spawned@1 ");
    // Being static, the pointer would otherwise keep the body and its agent beyond this test.
    spawned = nullptr;
}

struct Step {
    const char* name;
    int32_t side;
    int32_t state;
    XPoint<int> from, to;
    XPoint<float> waypoint;  // as the caller sets it: the unit's position
    bool withPath;
    XPoint<int> toAfter;
    XPoint<float> expected;
    // Value of the MoveRand counter after the step, counted from 0. An attacker at home uses up a
    // draw although its waypoint is not shifted.
    int32_t draws;
    const char* pathFront;  // "" when the path stays empty
};

std::string front(const Path& path) {
    if (path.cells.empty()) return "";
    return std::to_string(path.cells.front().x) + "," + std::to_string(path.cells.front().y);
}

TEST_F(BattleGroundTest, StepToTheNextCell) {
    // Worked numbers: the border lies at 10 + 0.2, so the unit stops at x = 10.15, and the jitter
    // moves y from 11.5 to 11.185. The two-cell step adds (2, 1) to (5.3, 5.8), giving (7.3, 6.8).
    // From (21, 21) to (22, 20) the side cell (21, 20) belongs to the building, so the step goes
    // to (22, 21) and the old goal (22, 20) is put at the path's front for later.
    const Step steps[] = {
        // Beside a 3 x 3 at (10, 10) with margin 0.2: held 0.05 outside its border.
        {"defender: no draw", 2, 3, {9, 11}, {10, 11}, {9.5f, 11.5f}, false, {10, 11}, {10.2f - 0.05f, 11.5f}, 0, ""},
        {"attacker in battle: jitter along the border", 1, 3, {9, 11}, {10, 11}, {9.5f, 11.5f}, false, {10, 11},
         {10.2f - 0.05f, 11.5f - 6.0f * 0.0525f}, 1, ""},
        {"attacker at home: draws, no jitter", 1, 1, {9, 11}, {10, 11}, {9.5f, 11.5f}, false, {10, 11},
         {10.2f - 0.05f, 11.5f}, 1, ""},
        {"a two-cell step keeps the offset", 1, 3, {5, 5}, {7, 6}, {5.3f, 5.8f}, true, {7, 6}, {7.3f, 6.8f}, 0, ""},
        {"the end of a path spreads an attacker", 1, 3, {3, 3}, {4, 3}, {3.5f, 3.5f}, true, {4, 3},
         {4.5f + 6.0f * 0.04f, 3.5f}, 1, ""},
        {"the end of a path, a defender stays", 2, 3, {3, 3}, {4, 3}, {3.5f, 3.5f}, true, {4, 3}, {4.5f, 3.5f}, 0, ""},
        // Out of a cell of a 2 x 2 at (20, 20), diagonally: round the corner.
        {"corner: along x first", 2, 3, {21, 21}, {22, 20}, {21.5f, 21.5f}, true, {22, 21}, {22.5f, 21.5f}, 0,
         "22,20"},
        {"corner: along y first", 2, 3, {21, 21}, {20, 22}, {21.5f, 21.5f}, true, {21, 22}, {21.5f, 22.5f}, 0,
         "20,22"},
        {"corner: both sides open", 2, 3, {21, 21}, {22, 22}, {21.5f, 21.5f}, false, {22, 22}, {22.5f, 22.5f}, 0, ""},
        // Out of a wall cell (blocked without a border) past another wall.
        {"corner: past a wall", 2, 3, {30, 30}, {31, 29}, {30.5f, 30.5f}, true, {31, 30}, {31.5f, 30.5f}, 0, "31,29"},
    };
    place(4, 10, 10, 3, 0.2f);
    place(4, 20, 20, 2, 0.2f);
    place(0, 30, 30, 1, 0.0f);
    place(0, 30, 29, 1, 0.0f);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Every row starts from the same first draw; the factor 6 in the expected values depends
        // on it.
        MoveRand::getSingleton() = 0;
        FightModel::instance().setState(s.state);
        kestrel::ref_ptr<Body> body = makeBody(Kind::Army, "walker");
        body->getBody()->side = s.side;
        // Copies, because stepToCell may change both the goal cell and the waypoint.
        XPoint<int> to = s.to;
        XPoint<float> waypoint = s.waypoint;
        PathPtr path(new Path());
        body->stepToCell(s.from, to, waypoint, s.withPath ? path.get() : nullptr);
        EXPECT_EQ(to, s.toAfter);
        EXPECT_NEAR(waypoint.x, s.expected.x, 1e-5);
        EXPECT_NEAR(waypoint.y, s.expected.y, 1e-5);
        EXPECT_EQ(MoveRand::getSingleton(), s.draws);
        EXPECT_EQ(front(*path), s.pathFront);
    }
}

}  // namespace
