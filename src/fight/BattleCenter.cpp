/*
 * A repeating timer callback drives this code: each tick serves the defence handler and the
 * shield, then looks for the battle's end, then tells the defence listeners, and last considers
 * the attack check. The battle's state is result_: 0 while it runs, the reason while the result
 * function is called, -1 otherwise. beginBattle empties the plunder books, so the defender's
 * stocks must be announced through addHarriableResouce after it and before harryResouce moves
 * amounts from stored to plundered. Listeners are plain pointers told through a copy of their
 * list, so a call may change the list.
 */
#include "src/fight/BattleCenter.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/MathUtil.h"
#include "Kestrel/src/script/LuaFunctor.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/GameClient.h"
#include "src/data/DataKeys.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/ScriptCalls.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/routes/RouteController.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/GameObject.h"
#include "src/world/sound/SoundController.h"
#include "src/world/visuals/BloodbarController.h"

namespace {

constexpr double kDeployCallMs = 30000.0;
constexpr double kMinuteMs = 60000.0;
// Five minutes, compared with game time like the sound gap below; the two double limits above are
// compared with the server clock.
constexpr uint32_t kOffensiveCheckMs = 300000;
constexpr uint32_t kCollectSoundGapMs = 100;
constexpr uint64_t kBloodbarTickMs = 40;
// What the scripts' attack check is asked with.
constexpr int32_t kOffensiveCheckArgument = 6;
// Room for this many destroyed buildings is made when a battle starts.
constexpr size_t kExpectedDestroyed = 100;

// The scripts' plunder factor (the player's VIP bonus); 1 without the function.
double plunderFactor() {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction("VIP.getHaharryResouce")) return 1.0;
    scripts.call(0, 1);
    const double factor = scripts.popDouble();
    scripts.endCall();
    return factor;
}

// `list` without `item`'s first entry, the order kept.
template <typename T>
void eraseFirst(std::vector<T*>& list, T* item) {
    const auto found = std::find(list.begin(), list.end(), item);
    // The check is needed because erasing end() is undefined; an item that is not listed changes
    // nothing.
    if (found != list.end()) list.erase(found);
}

template <typename T>
void addOnce(std::vector<T*>& list, T* item) {
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Calls `tell` with every listener of the list as it is now, skipping any that an
// earlier call took out of the list.
template <typename T, typename Tell>
void tellEach(const std::vector<T*>& list, Tell&& tell) {
    // Walking the list itself would break as soon as a call adds or removes a listener. The copied
    // pointer is only compared until it is found in the live list, so one removed and destroyed
    // meanwhile is never followed. A listener added during the walk first hears the next event.
    const std::vector<T*> now = list;
    for (T* listener : now) {
        if (std::find(list.begin(), list.end(), listener) != list.end()) tell(listener);
    }
}

}  // namespace

BattleCenter::BattleCenter() = default;

BattleCenter::~BattleCenter() {
    if (!clockStarted_) return;
    // The time system may already be gone when the centre is destroyed, and then there is no timer
    // to remove.
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
}

void BattleCenter::startClock() {
    // The centre outlives a game's engine layer: the time system of a later game in the
    // same process is a new one and must be given the clock too. Adding a clock that is
    // already there changes nothing.
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
        time->addTimer(this, kTickMs, true);
        clockStarted_ = true;
    }
    startOffensiveChecks();
}

double BattleCenter::serverNow() { return GameClient::instance().getTime(); }

uint32_t BattleCenter::timeNow() {
    const kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem();
    // Reads 0 without a time system. Unsigned differences of two readings, as the shield and the
    // sounds use them, stay right when the later reading has wrapped past zero.
    return time ? static_cast<uint32_t>(time->getTime()) : 0;
}

// ---- battles ------------------------------------------------------------------------

void BattleCenter::startBattle(double length, const char* resultFunction) {
    beginBattle(length, resultFunction);
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
        // The bars have their own timer beside the centre's; clearBloodbars is its counterpart.
        time->addTimer(BloodbarController::instance(), kBloodbarTickMs, true);
    }
    static const uint32_t fight = kestrel::HashString("fight").id();
    SoundController::instance()->play(SoundController::kBgm, GameWorld::instance().race(), fight, true);
}

void BattleCenter::beginBattle(double length, const char* resultFunction) {
    result_ = 0;
    battleLength_ = length;
    // A null name becomes the empty one, which detectEnd takes as no function to call.
    resultFunction_ = resultFunction ? resultFunction : "";
    battleStart_ = serverNow();
    // The defence schedule rests during a battle; the handler itself is kept, so
    // setDeployedState(true) is enough to resume it.
    deployed_ = 0;
    routeController_ = &GameController::instance().routeController();
    FightModel::instance().setState(FightModel::kStateRunning);
    stored_.clear();
    plundered_.clear();
    plunderedAtStorer_.clear();
    destroyed_.clear();
    // Room only, not a limit: it spares reallocations while buildings are booked.
    destroyed_.reserve(kExpectedDestroyed);
    VideoMgr::instance().startRecording();
}

void BattleCenter::finishNow() {
    // With length 0 the remaining time is minus the time passed: 5000 ms into a battle, detectEnd
    // gets 0 - 5000 = -5000 and ends it with kTimeUp. Without a running battle the length stays.
    if (result_ == 0) battleLength_ = 0.0;
}

void BattleCenter::detectEnd() {
    const double remaining = battleLength_ - (serverNow() - battleStart_);
    if (listener_) listener_->onBattleTime(battleLength_, std::max(remaining, 0.0));
    const AgentRegistry& registry = AgentRegistry::instance();
    int32_t reason = 0;
    // The order decides when several reasons hold at once: time up wins over nothing left, and
    // that over a spent attack. An empty target list ends the battle at once, so the targets must
    // be registered before the first tick. An empty attacker list alone is not enough, since units
    // may still come by a route.
    if (remaining <= 0.0) {
        reason = kTimeUp;
    } else if (registry.attackTargets().empty()) {
        reason = kNothingLeft;
    } else if (registry.attackerUnits().empty() && routeController_ && routeController_->isAllRoutesDone()) {
        reason = kAttackSpent;
    }
    if (reason == 0) return;
    // The reason stands here during the script call, so result() gives it and a checkEnd made from
    // the script finds no running battle and cannot report the end twice.
    result_ = reason;
    // A copy: the scripts may start the next battle from the call.
    const std::string function = resultFunction_;
    if (!function.empty()) {
        fightscript::call(function.c_str(), 1, [reason](kestrel::ScriptSystem& s) { s.pushInt(reason); });
    }
    FightModel::instance().setState(FightModel::kStateOver);
    result_ = -1;
}

bool BattleCenter::onTimer(uint64_t milliseconds) {
    if (deployed_ && deployMethod_) {
        callDeployMethod();
        // Asked again because the handler just called may have ended the deployment. lastMinute_
        // is not set by setDeployedState, so after a pause of over a minute the first tick reports
        // at once.
        if (deployed_ && serverNow() - lastMinute_ > kMinuteMs) {
            lastMinute_ = serverNow();
            tellEach(defenseListeners_, [](DefenseStateListener* l) { l->onMinute(); });
        }
        // Counting works from the shield's start time, not by subtracting per tick, so time that
        // passed while nothing was deployed is made up at the next count.
        if (shieldActive_) countShieldDown();
    }
    if (result_ == 0) detectEnd();
    tellEach(defenseListeners_, [milliseconds](DefenseStateListener* l) { l->onTick(milliseconds); });
    if (FirstGuide::instance()->isRunning()) FirstGuide::instance()->onBattleTick(static_cast<int>(milliseconds));
    checkOffensive();
    return true;
}

std::string BattleCenter::notifyStatBattleResoult(uint32_t videoId, const std::string& extraData) {
    // The centre passes itself as the listener for the finished video, so it must still exist when
    // the video is written.
    if (!extraData.empty()) VideoMgr::instance().saveVideo(videoId, this);
    return extraData;
}

void BattleCenter::onVideoShootingFinish(const char* first, const char* second) {
    fightscript::call("BattleDefend.onVideoShootingFinish", 2, [first, second](kestrel::ScriptSystem& s) {
        s.pushString(first ? first : "");
        s.pushString(second ? second : "");
    });
}

// ---- plunder --------------------------------------------------------------------------

void BattleCenter::addHarriableResouce(uint32_t type, int32_t amount) {
    // The three books get a type together. A repeated announcement must not restore what was
    // taken: with 1000 stored and 300 plundered, a second call with 1000 leaves 700.
    if (!stored_.count(type)) {
        stored_[type] = amount;
        plundered_[type] = 0;
        plunderedAtStorer_[type] = 0;
    }
    if (listener_) listener_->notifyHarriedResouce(type, amount, 0);
}

int32_t BattleCenter::harriedResouce(uint32_t type) const {
    // Looked up with find, so that asking about an unknown type does not enter it in the books,
    // where addHarriableResouce would take it as known.
    const auto found = plundered_.find(type);
    return found == plundered_.end() ? 0 : found->second;
}

int32_t BattleCenter::harriedResouceAtStorer(uint32_t type) const {
    const auto found = plunderedAtStorer_.find(type);
    return found == plunderedAtStorer_.end() ? 0 : found->second;
}

void BattleCenter::clearResources() {
    stored_.clear();
    plundered_.clear();
    plunderedAtStorer_.clear();
    // A second replay in one process starts from no destroyed building as it starts
    // from no plunder.
    destroyed_.clear();
}

void BattleCenter::playCollectSound(uint32_t type) {
    static const uint32_t crystalSound = kestrel::HashString("crystal_collect").id();
    static const uint32_t springSound = kestrel::HashString("magicspring_collect").id();
    const bool crystal = type == DataKeys::crystal;
    if (!crystal && type != DataKeys::magicspring) return;
    uint32_t& last = crystal ? lastCrystalSound_ : lastSpringSound_;
    const uint32_t now = timeNow();
    // Each kind has its own gap. After a sound at 5000, a call at 5080 stays silent and one at
    // 5101 sounds; silent calls do not move the mark, so a steady stream of plunder still sounds
    // regularly.
    if (now - last <= kCollectSoundGapMs) return;
    last = now;
    SoundController::instance()->play(SoundController::kScene, GameWorld::instance().race(),
                                      crystal ? crystalSound : springSound, false);
}

void BattleCenter::harryResouce(uint32_t objectId, uint32_t type, int32_t percent, int32_t amount,
                                bool notFromStorer) {
    // All bookings below use the amount after the factor: 10 at a factor of 1.25 gives 12.5,
    // booked as 12.
    const int32_t p = kestrel::truncToInt32(static_cast<double>(amount) * plunderFactor());
    GameObject* building = GameWorld::instance().buildingById(objectId);
    const bool shows = building && p >= 1 && type != 0;
    const auto booked = std::find_if(destroyed_.begin(), destroyed_.end(),
                                     [objectId](const DestroyedBuilding& d) { return d.gsd == objectId; });
    // One record per object id: later bookings add to the amount and replace the percentage, while
    // class, level and resource type stay as first booked. The amount is added before the stock
    // limits it below, so the records' sum can exceed plundered_.
    if (booked != destroyed_.end()) {
        // Summed in double, where two int32_t values cannot overflow.
        booked->nm = kestrel::truncToInt32(double(booked->nm) + p);
        booked->per = percent;
    } else {
        DestroyedBuilding record;
        record.gd = building ? building->objInfo() : 0;
        record.gsd = objectId;
        record.lv = building ? building->level() : 0;
        record.rt = type;
        record.nm = p;
        record.per = percent;
        // The first booking shows the effect with 0 here and then again with the amount below;
        // later bookings show only the second.
        if (shows) GameController::instance().showCollectResouceEffect(building->position().toScene(), type, 0);
        destroyed_.push_back(record);
    }
    if (shows) GameController::instance().showCollectResouceEffect(building->position().toScene(), type, p);
    // Mere damage ends here, after its record is made, so it still appears in buildingDestoryJson.
    if (p < 1 || type == 0) return;
    // A type never announced is entered with stock 0: nothing can be taken, and a later
    // addHarriableResouce finds it known and leaves it at 0.
    int32_t& left = stored_[type];
    // Never more than is left: with 80 asked and 50 stored, 50 are taken and 0 remain. The lower
    // bound keeps a negative stock from giving a negative plunder.
    const int32_t taken = std::max(0, std::min(p, left));
    left -= taken;
    plundered_[type] = kestrel::truncToInt32(double(plundered_[type]) + taken);
    if (!notFromStorer) plunderedAtStorer_[type] = kestrel::truncToInt32(double(plunderedAtStorer_[type]) + taken);
    playCollectSound(type);
    if (listener_) listener_->notifyHarriedResouce(type, stored_[type], plundered_[type]);
}

std::string BattleCenter::buildingDestoryJson() const {
    if (destroyed_.empty()) return "";
    std::string json;
    json.reserve(256);
    json += '[';
    for (const DestroyedBuilding& record : destroyed_) {
        // Formatted from a copy: the books keep what was booked.
        DestroyedBuilding shown = record;
        if (shown.per > 100) shown.per = 100;
        if (shown.gd == DataKeys::TownHall) {
            // Integer division drops the odd unit: 151 is reported as 75.
            shown.nm /= 2;
            shown.rt = DataKeys::crystal;
        }
        // The longest entry fits: 40 fixed characters with the comma, at most 63 for the six
        // numbers and the closing zero make 104. A new field needs this counted again. The comma
        // is left out while the text holds only the opening bracket.
        char entry[128];
        std::snprintf(entry, sizeof entry, "%s{\"gsd\":%u,\"lv\":%d,\"gd\":%u,\"rt\":%u,\"nm\":%d,\"per\":%d}",
                      json.size() > 1 ? "," : "", shown.gsd, shown.lv, shown.gd, shown.rt, shown.nm, shown.per);
        json += entry;
    }
    json += ']';
    return json;
}

// ---- the defence schedule and the shield -------------------------------------------

void BattleCenter::setDeployMethod(const char* function) {
    if (!function) {
        deployMethod_ = nullptr;
        return;
    }
    // To change the handler, let the old one go with null first.
    if (deployMethod_) return;
    deployMethod_ = std::make_shared<kestrel::LuaFunctor>(kestrel::ScriptSystem::instance().state(), function);
}

void BattleCenter::setDeployedState(bool deployed) {
    deployed_ = deployed ? 1 : 0;
    // The wait starts with the deployment, so the timer first calls the handler 30 seconds later,
    // not on the next tick.
    if (deployed) lastDeployCall_ = serverNow();
}

void BattleCenter::callDeployMethod() {
    if (serverNow() - lastDeployCall_ <= kDeployCallMs) return;
    // Set before the call, so the interval runs from the call's start however long the handler
    // takes.
    lastDeployCall_ = serverNow();
    // Held for the call: the handler may let itself go.
    const std::shared_ptr<kestrel::LuaFunctor> handler = deployMethod_;
    if (handler) handler->call(0);
}

void BattleCenter::onReceivedDeployedState(const char* text, uint32_t a, double b, uint32_t c, int32_t d, int32_t e,
                                           int32_t f, int32_t g) {
    // The values are only passed on; deployed_ changes through setDeployedState, not here.
    tellEach(defenseListeners_,
             [&](DefenseStateListener* l) { l->onReceivedDeployedState(text, a, b, c, d, e, f, g); });
}

void BattleCenter::onReceiveBattleResult(int32_t a, const char* text, int32_t b, int32_t c, int32_t d,
                                         const char* text2) {
    tellEach(resultListeners_, [&](BattleResultListener* l) { l->onReceiveBattleResult(a, text, b, c, d, text2); });
}

void BattleCenter::onReceivedShiledTime(uint32_t seconds) {
    shieldActive_ = 1;
    shieldSeconds_ = kestrel::truncToInt32(seconds);
    shieldRemaining_ = shieldSeconds_;
    shieldStart_ = timeNow();
}

void BattleCenter::onReceivedAddShiledTime(uint32_t seconds) {
    shieldActive_ = 1;
    // The seconds and the start time must change together, or time already counted would be
    // subtracted again. A shield of 600 counted down to 400 and given 300 more becomes 700 from
    // now.
    shieldSeconds_ = kestrel::truncToInt32(double(shieldRemaining_) + seconds);
    shieldRemaining_ = shieldSeconds_;
    shieldStart_ = timeNow();
}

void BattleCenter::countShieldDown() {
    const uint32_t passed = (timeNow() - shieldStart_) / 1000;
    const int32_t r = kestrel::truncToInt32(double(shieldSeconds_) - passed);
    // Whole seconds are compared, so the many ticks within one second tell the listeners once:
    // 2500 ms into a shield of 60, passed is 2 and r is 58.
    if (r < shieldRemaining_) {
        shieldRemaining_ = r;
        tellEach(defenseListeners_, [r](DefenseStateListener* l) { l->onShieldTime(r); });
    }
    if (r <= 0) shieldActive_ = 0;
}

void BattleCenter::stopShiled() {
    shieldStart_ = 0;
    shieldSeconds_ = 0;
    shieldRemaining_ = 0;
    // The listeners are not told of this stop.
    shieldActive_ = 0;
}

void BattleCenter::setWaitDefense(bool waiting) {
    // Stored before the listeners hear it, so one that asks isWaitDefense gets the new value.
    waitDefense_ = waiting ? 1 : 0;
    tellEach(defenseListeners_, [waiting](DefenseStateListener* l) { l->onWaitDefense(waiting); });
}

void BattleCenter::startOffensiveChecks() {
    offensiveCheckOn_ = 1;
    lastOffensiveCheck_ = timeNow();
}

void BattleCenter::checkOffensive() {
    // The mark is not moved while one of these holds the check back. If the shield lasts past the
    // five minutes, the scripts are asked on the first tick after it ends.
    if (!offensiveCheckOn_ || shieldRemaining_ > 0 || FirstGuide::instance()->isRunning() || waitDefense_) return;
    const uint32_t now = timeNow();
    if (double(now) - lastOffensiveCheck_ <= kOffensiveCheckMs) return;
    lastOffensiveCheck_ = now;
    fightscript::call("BattleDeployedUpdater.checkOffensive", 1,
                      [](kestrel::ScriptSystem& s) { s.pushInt(kOffensiveCheckArgument); });
}

void BattleCenter::clearBloodbars() {
    BloodbarController::instance()->clear();
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(BloodbarController::instance());
}

void BattleCenter::reset() {
    deployed_ = 0;
    deployMethod_ = nullptr;
    listener_ = nullptr;
    // A running battle is dropped without its result function being called. The centre's timer
    // goes on, but the attack checks rest until startOffensiveChecks.
    result_ = -1;
    lastMinute_ = 0.0;
    lastOffensiveCheck_ = 0.0;
    offensiveCheckOn_ = 0;
    stopShiled();
    waitDefense_ = 0;
    // Emptying the list also ends a tellEach under way, since it finds none of its remaining
    // listeners here.
    defenseListeners_.clear();
}

void BattleCenter::addDefenseStateListener(DefenseStateListener* listener) {
    if (!listener) return;
    if (deployed_) {
        if (deployMethod_) {
            // The handler runs now instead of at the end of the current wait, and the wait starts
            // over so that the timer does not call it again shortly after.
            lastDeployCall_ = serverNow();
            const std::shared_ptr<kestrel::LuaFunctor> handler = deployMethod_;
            handler->call(0);
        }
        // The minute is shared, so the listeners already listed also wait a full one from here.
        lastMinute_ = serverNow();
        listener->onMinute();
        listener->onWaitDefense(waitDefense_ != 0);
        if (shieldActive_) {
            countShieldDown();
        } else {
            listener->onShieldTime(0);
        }
    }
    addOnce(defenseListeners_, listener);
}

// The list does not own its listeners: each must be removed before it is destroyed, which it may
// do even from within a call of tellEach.
void BattleCenter::removeDefenseStateListener(DefenseStateListener* listener) { eraseFirst(defenseListeners_, listener); }

void BattleCenter::addBattleResultListener(BattleResultListener* listener) { addOnce(resultListeners_, listener); }

void BattleCenter::removeBattleResultListener(BattleResultListener* listener) {
    // reset leaves this list alone, so a result listener stays until it is removed here.
    eraseFirst(resultListeners_, listener);
}
