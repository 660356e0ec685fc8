/*
 * Plays a recorded battle back: a countdown, then FightModel ticks driven by a timer, then a
 * result panel. openState() asks the scripts for the video's details and registers as listener of
 * the battle centre, the fight result and the video store, whose reports move the clock, the stars
 * and the resource counters. When onRemainTime() reaches zero with no fight running, the live
 * panels give way to the result. The speed, replay and home buttons each lead to a restart of the
 * same FightModel timer. closeState() gives the listeners back and clears the widget pointers
 * before the base class closes the layout.
 */
#include "src/state/battle/ReplayState.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "src/app/AppGame.h"
#include "src/data/DataKeys.h"
#include "src/fight/FightModel.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/state/shell/WaittingState.h"
#include "src/ui/ArrowAirShip.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/RefHold.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/actions/XGrowAction.h"
#include "src/world/GameWorld.h"
#include "src/world/visuals/BloodbarController.h"
#include "src/world/visuals/SceneIconMan.h"
#include "src/world/visuals/TextureController.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using wren::ui::Widget;

// closeState() empties these four lists, so the cells of one video do not stay for the next.
constexpr const char* kArmyLists[] = {"attacker_end_armylist", "attacker_lose_armylist", "defender_end_armylist",
                                      "defender_lose_armylist"};
// Entry 0 is the picture at the start and again after the last beat, when the image is hidden. The
// four beats therefore show 3, 3, 2 and 1.
constexpr const char* kCountdownFrames[] = {"icon_countdown3.png", "icon_countdown3.png", "icon_countdown2.png",
                                            "icon_countdown1.png"};
// A replayed attacker's level above this stands for a unit without levels.
constexpr int32_t kHighestAttackerLevel = 100;

// Both lookups accept a null start and pass null on, so they can be nested without a check at each
// level.
Widget* replayFind(Widget* from, const char* name) { return from ? wren::ui::findWidgetByName(from, name) : nullptr; }
Widget* replayChild(Widget* parent, const char* name) { return parent ? parent->getChildWidgetByName(name) : nullptr; }

void replayText(Widget* widget, const char* id) {
    if (widget) screen::setText(widget, screen::text(id));
}

// The integer a number label shows; 0 for anything else.
int32_t shownNumber(Widget* widget) {
    // An empty label gives 0, which notifyHarriedResouce() takes as nothing plundered yet.
    return static_cast<int32_t>(std::strtol(widgetText(widget).c_str(), nullptr, 10));
}

// Counts the label from what it shows to `to`.
void growNumber(Widget* label, int32_t to) {
    if (!label) return;
    // The running count is stopped first and the new one starts from the number on display: a
    // label at 140 on its way to 200 that is told 260 goes on from 140. The action runs on the
    // label it writes to.
    label->stopAllActions();
    label->runAction(XGrowAction::create(
        shownNumber(label), to, [label](int32_t value) { setWidgetText(label, std::to_string(value)); },
        ReplayState::kGrowCounterSeconds));
}

wren::FiniteTimeAction* pulse() {
    return wren::Sequence::create(wren::ScaleTo::create(ReplayState::kPulseSeconds, ReplayState::kPulseScale),
                                  wren::ScaleTo::create(ReplayState::kPulseSeconds, 1.0f), nullptr);
}

// The player's own race for the viewer's side, the other race for the other side.
int32_t raceOfSide(bool ownSide) {
    const int32_t race = GameWorld::instance().race();
    if (ownSide) return race;
    // Race 1 is answered with 2, and any other value with 1.
    return race == 1 ? 2 : 1;
}

}  // namespace

ReplayState::ReplayState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {}

ReplayState::~ReplayState() {
    // The application's shutdown lets the screens go without leaving them: the battle
    // centre, the fight's result and the video store must not keep calling this one.
    if (FightResult::instance().listener == this) FightResult::instance().setListener(nullptr);
    if (BattleCenter* battle = GameWorld::instance().battleCenter(); battle && battle->listener() == this) {
        battle->setListener(nullptr);
    }
    if (VideoMgr::instance().uiListener() == this) VideoMgr::instance().setUIListener(nullptr);
}

Widget* ReplayState::find(const char* name) const { return replayFind(root(), name); }

Widget* ReplayState::inPanel(const char* panel, const char* name) const {
    Widget* side = find(panel);
    // The whole layout is searched only when the panel itself is missing. A panel that lacks the
    // name gives null, so a widget of the same name on the other side is not taken by mistake.
    return side ? replayFind(side, name) : find(name);
}

Widget* ReplayState::inResult(const char* name) const {
    // openState() sets resultPanel_ and closeState() clears it; without it the search covers the
    // whole layout.
    return resultPanel_ ? replayFind(resultPanel_, name) : find(name);
}

ReplayState::Side ReplayState::attackerSide() {
    // The last two members point at this screen's guild fields: receiveSide() writes through them
    // and addGuildCell() reads them later. The attacker belongs to "defense_info" and the defender
    // to "battle_info", in line with the titles initTexts() sets.
    return {"defense_info", "Label_attacker_name", "Image_attacker_guild_icon", "attacker_end_armylist",
            "attacker_lose_armylist", &attackerNoGuild_, &attackerGuildIcon_};
}

ReplayState::Side ReplayState::defenderSide() {
    return {"battle_info", "Label_defender_name", "Image_defender_guild_icon", "defender_end_armylist",
            "defender_lose_armylist", &defenderNoGuild_, &defenderGuildIcon_};
}

bool ReplayState::openState(State_Action action) {
    // The sheet is there before the layout is read: its stretched buttons take their
    // pictures from the loaded frames only, and the start-up merely registers it.
    wren::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    if (!BaseAppState::openState(action)) return false;
    // A replay starts with no side's guild known: the guild cells of an earlier video
    // must not show in this one.
    attackerNoGuild_ = defenderNoGuild_ = 1;
    attackerGuildIcon_ = defenderGuildIcon_ = -1;
    Widget* other = find("Panel_other");
    timeLabel_ = replayChild(other, "time");
    // The tag holds the whole seconds on display. -1 equals no remaining time from zero up, so the
    // first report always writes the label.
    if (timeLabel_) timeLabel_->setTag(-1);
    if (Widget* speed = replayChild(other, "btn_replay_speed")) {
        speed->setVisible(false);
        // The button's tag is the playback speed; onSpeedTouched() reads the current speed from it
        // and stores the next one.
        speed->setTag(1);
    }
    resultPanel_ = find("result");
    showWidget(resultPanel_, false);
    // This widget stays hidden and serves as the pattern that each army and guild cell is cloned
    // from.
    armyCellTemplate_ = replayChild(resultPanel_, "armybg");
    screen::setVisible(armyCellTemplate_, false);
    initTexts();
    if (AppGame* app = owner()) {
        for (const char* name : {"ChatState", "BattleInfoState", "DefendTimeState"}) {
            BaseAppState* state = app->findState(name);
            if (state && state->isActive()) app->popState(name);
        }
    }
    arrowAirShip_ = std::make_unique<ArrowAirShip>(find("arrow_airship"));
    setListening(true);
    // Stops the fight timer before the scripts are asked for the video, so no battle tick runs
    // until the countdown has ended.
    actionCountdown();
    onTouchEnded(find("btn_go_home"), [this] { onGoHomeTouched(); });
    if (Widget* speed = find("btn_replay_speed")) onTouchEnded(speed, [this, speed] { onSpeedTouched(speed); });
    onTouchEnded(find("btn_replay"), [this] { onReplayTouched(); });
    {
        RefHold hold(this);
        BattleDefendVistor::visitVideoInfo(this);
    }
    // The scripts may have closed the screen while they answered.
    if (!isActive()) return false;
    if (BattleCenter* battle = GameWorld::instance().battleCenter()) {
        battle->setListener(this);
        // The books the battle was given again before this screen opened: what can be
        // plundered shows from the start, as it did live, not only from the first plunder.
        for (const auto& [type, left] : battle->stored()) notifyHarriedResouce(type, left, battle->harriedResouce(type));
    }
    FightResult::instance().setListener(this);
    VideoMgr::instance().setUIListener(this);
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
        time->addTimer(BloodbarController::instance(), kBloodbarTickMs, true);
    }
    return true;
}

void ReplayState::initTexts() {
    replayText(replayChild(find("defense_info"), "label_defense"), "TID_THE_ATTACKER");
    replayText(replayFind(find("defense_info"), "label_tips"), "TID_PLUNDERED_RESOURCE");
    replayText(replayChild(find("battle_info"), "label_battle"), "TID_THE_DEFENDER");
    replayText(replayFind(find("battle_info"), "label_tips"), "TID_CAN_PLUNDER_RESOURCE");
    replayText(replayChild(find("btn_go_home"), "title"), "TID_GO_HOME");
    Widget* other = find("Panel_other");
    if (Widget* result = replayChild(replayChild(other, "bg_star"), "battle_result")) {
        // The percentage starts at 0 and stays there until onFightResultChanged() reports one.
        screen::setText(result, screen::format("TID_REPLAY_RESULT", {0}));
    }
    replayText(replayChild(other, "label_tip"), "TID_TIME_END");
    replayText(replayChild(find("btn_replay"), "name"), "TID_REPLAY");
    const std::pair<const char*, const char*> captions[] = {
        {"Label_attacker", "TID_THE_ATTACKER"},
        {"Label_defender", "TID_THE_DEFENDER"},
        {"Label_got_resource", "TID_PLUNDERED_RESOURCE"},
        {"Label_end_resource", "TID_REMAIN_RESOURCE"},
        {"Label_attacker_lose_army", "TID_ARMY_LOSE"},
        {"Label_defender_lose_army", "TID_ARMY_LOSE"},
        {"Label_attacker_send_army", "TID_DISPATCH_ARMY"},
        {"Label_defender_send_army", "TID_DISPATCH_ARMY"},
        {"mojietext_0", "TID_GET_OR_LOSE_RING"},
        {"mojietext_0_0", "TID_GET_OR_LOSE_RING"},
    };
    // inResult() depends on resultPanel_, which openState() stores before it calls this method.
    for (const auto& [name, id] : captions) replayText(inResult(name), id);
    // The star box is shown for type 0 only, so the starting value has to be something else.
    int32_t videoType = -1;
    callScriptForInt("MailMgr.getCurVideoType", videoType);
    screen::setVisible(replayChild(other, "bg_star"), videoType == 0);
    if (Widget* countdown = find("Image_Countdown")) {
        countdown->setVisible(false);
        countdown->setScale(kCountdownScale);
    }
}

void ReplayState::actionCountdown() {
    Widget* image = find("Image_Countdown");
    if (!image) return;
    // The battle stands still while the digits run; the last countdownStep() starts the timer
    // again.
    stopFightLoop();
    countingDown_ = true;
    // Each beat begins with a fade in, so the image has to start fully transparent.
    image->setOpacity(0);
    loadFrame(image, kCountdownFrames[0]);
    image->setVisible(true);
    std::vector<wren::FiniteTimeAction*> steps;
    // A picture is swapped at the end of a beat, once the old one has faded out, so this list runs
    // one beat ahead: its first entry is what the second beat shows.
    const char* after[] = {kCountdownFrames[1], kCountdownFrames[2], kCountdownFrames[3], kCountdownFrames[0]};
    for (int i = 0; i < 4; ++i) {
        steps.push_back(wren::FadeIn::create(kFadeInSeconds));
        steps.push_back(wren::ScaleTo::create(kGrowSeconds, 1.0f));
        steps.push_back(wren::FadeOut::create(kFadeOutSeconds));
        const char* frame = after[i];
        const bool last = i == 3;
        // The screen lives for the process; the action dies with the layout.
        steps.push_back(wren::CallFunc::create([this, frame, last] { countdownStep(frame, last); }));
    }
    image->runAction(wren::Sequence::create(steps));
}

void ReplayState::countdownStep(const char* frame, bool last) {
    Widget* image = find("Image_Countdown");
    if (!image) return;
    loadFrame(image, frame);
    // Each beat grows the image to 1.0, so the scale is put back here for the next one to grow
    // again.
    image->setScale(kCountdownScale);
    // The clock shows the battle's whole length while the countdown runs: the video's
    // ticks, which count it down, begin only after it.
    const VideoMgr& video = VideoMgr::instance();
    if (timeLabel_ && video.playing && !video.fightTimes.empty()) {
        // Both values are in milliseconds: a fight time of 180500 with the clock at 500 gives 180
        // seconds. max() keeps a clock already past the end from giving a negative time.
        const int32_t whole = std::max(0, video.fightTimes[0] - video.clock) / 1000;
        setWidgetText(timeLabel_, formatTimeSpan(whole));
        // Keeps the tag in step with the text, as onRemainTime() compares against it.
        timeLabel_->setTag(whole);
    }
    if (!last) return;
    countingDown_ = false;
    image->setVisible(false);
    restartFightLoop(kPlayTickMs);
    // The speed button comes with the playback, at the speed the tag holds.
    screen::setVisible(replayChild(find("Panel_other"), "btn_replay_speed"), true);
}

void ReplayState::stopFightLoop() {
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(&FightModel::instance());
}

void ReplayState::restartFightLoop(uint64_t periodMs) {
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
        // Removing the timer first keeps a single one on FightModel, whatever period it had, so
        // this serves both to start the loop and to change its pace.
        time->removeTimer(&FightModel::instance());
        time->addTimer(&FightModel::instance(), periodMs, true);
    }
}

bool ReplayState::onUserEvent(kestrel::XEvent*) { return false; }

// ---- the playback -------------------------------------------------------------------------

void ReplayState::onRemainTime(int32_t milliseconds) {
    const float seconds = static_cast<float>(milliseconds) / 1000.0f;
    // The comparison is made on fractions: 12000 with tag 12 leaves the label alone, while 12500
    // writes the text for 12 again.
    if (timeLabel_ && seconds != static_cast<float>(timeLabel_->getTag())) {
        const int32_t whole = static_cast<int32_t>(seconds);
        setWidgetText(timeLabel_, formatTimeSpan(whole));
        timeLabel_->setTag(whole);
    }
    if (seconds > 0.0f) return;
    BattleCenter* battle = GameWorld::instance().battleCenter();
    // Time running out is not enough to end the playback. While the battle still fights, only the
    // clock is updated, and a later call has to finish the job; without a battle centre the end
    // comes at once.
    if (battle && battle->isFighting()) return;
    FightModel::instance().setState(FightModel::kStateOver);
    fillArmyLists();
    if (arrowAirShip_) arrowAirShip_->hideAll();
    for (const char* name : {"battle_info", "defense_info", "Panel_other"}) screen::setVisible(find(name), false);
    if (!resultPanel_) return;
    showWidget(resultPanel_, true);
    // The panel's direct child widgets are all hidden first and the replay button is shown
    // afterwards; the other way round the button could be hidden again.
    for (wren::Node* child : resultPanel_->getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) widget->setVisible(false);
    }
    screen::setVisible(replayFind(resultPanel_, "btn_replay"), true);
    // The end tells the whole result: the destruction beside the stars and the outcome,
    // the outcome also for a battle in which nothing fell (no result was reported).
    const FightResult& result = FightResult::instance();
    if (Widget* percent = replayFind(resultPanel_, "Label_Result_percent")) {
        screen::setText(percent, screen::format("TID_REPLAY_RESULT", {static_cast<int32_t>(result.percentage())}));
    }
    replayText(find("Label_Result"), outcomeText(result.stars));
}

void ReplayState::onFightResultChanged(int32_t stars, float percentage) {
    Widget* other = find("Panel_other");
    if (!other) return;
    if (Widget* result = replayFind(other, "battle_result")) {
        // The cast cuts the fraction off, so 99.9 shows as 99 and 100 appears only when it is
        // really reached.
        screen::setText(result, screen::format("TID_REPLAY_RESULT", {static_cast<int32_t>(percentage)}));
    }
    if (Widget* mask = replayFind(other, "BitmapLabel_starts")) {
        mask->setVisible(true);
        setWidgetText(mask, starMaskText(stars));
    }
    showResultLabel(stars);
}

void ReplayState::showResultLabel(int32_t stars) {
    // The stars the raid won, as the battle's own result panel and the battle log show
    // them on either side.
    if (Widget* mask = find("BitmapLabel_starts")) {
        mask->setVisible(true);
        setWidgetText(mask, starMaskText(stars));
    }
    replayText(find("Label_Result"), outcomeText(stars));
}

const char* ReplayState::outcomeText(int32_t stars) const {
    // A raid that won a star broke the defence: the defender lost what it took.
    return isAttacker_ ? (stars < 1 ? "TID_ATTACK_LOSE" : "TID_ATTACK_SUCCESS")
                       : (stars < 1 ? "TID_DEFEND_SUCCESS" : "TID_DEFEND_LOSE");
}

// Updates one resource on both panels: what is left goes to "battle_info", what was taken to
// "defense_info". Types other than the two named here are ignored. The flag behind ready lets one
// pulse run at a time: it is cleared at the end of this method and set again when the pulse on the
// taken icon finishes, so reports that come in between change the numbers without restarting the
// pulse.
void ReplayState::notifyHarriedResouce(uint32_t type, int32_t remaining, int32_t plundered) {
    const char* number = nullptr;
    const char* icon = nullptr;
    bool* ready = nullptr;
    if (type == DataKeys::crystal) {
        number = "crystal_num";
        icon = "crystal";
        ready = &crystalPulseReady_;
    } else if (type == DataKeys::magicspring) {
        number = "magicspring_num";
        icon = "magicspring";
        ready = &waterPulseReady_;
    } else {
        return;
    }
    growNumber(inPanel("battle_info", number), remaining);
    if (Widget* stored = inPanel("battle_info", icon); stored && *ready) {
        stored->stopAllActions();
        stored->runAction(pulse());
    }
    if (Widget* taken = inPanel("defense_info", number)) {
        // The first plunder shows at once; later ones count up to the new sum.
        if (shownNumber(taken) == 0) setWidgetText(taken, std::to_string(static_cast<uint32_t>(plundered)));
        // After a first plunder of 300 the label already shows 300, so this count has nowhere to
        // go. When the sum then becomes 450, it runs from 300 to 450.
        growNumber(taken, plundered);
    }
    if (Widget* taken = inPanel("defense_info", icon); taken && *ready) {
        taken->stopAllActions();
        // The flag is set again only after both halves of the pulse have run, which is why the
        // callback comes last in the sequence.
        taken->runAction(wren::Sequence::create(pulse(), wren::CallFunc::create([ready, taken] {
                                                    *ready = true;
                                                    taken->stopAllActions();
                                                }),
                                                nullptr));
    }
    *ready = false;
}

// ---- the sides ------------------------------------------------------------------------------

void ReplayState::onReceivedAttacker(const char* name, const char* guildName, int32_t noGuild, int32_t guildIcon) {
    receiveSide(attackerSide(), name, guildName, noGuild, guildIcon);
}

void ReplayState::onReceivedDefender(const char* name, const char* guildName, int32_t noGuild, int32_t guildIcon) {
    receiveSide(defenderSide(), name, guildName, noGuild, guildIcon);
    VideoMgr::instance().setDropIcon(noGuild, guildIcon);
}

// A noGuild of 1 means the side has no guild; any other value means guildName and guildIcon are to
// be shown. The values are kept as well as displayed, because addGuildCell() needs them only when
// the playback ends.
void ReplayState::receiveSide(const Side& side, const char* name, const char* guildName, int32_t noGuild,
                              int32_t guildIcon) {
    const std::string guild = guildName ? guildName : "";
    // Every call decides: a side without a guild in this video shows the unknown guild's
    // picture on its guild cells, whatever an earlier video's side had.
    *side.noGuild = noGuild;
    *side.guildIcon = guildIcon;
    // A side without a guild gets an empty frame name and no icon lookup; the branches below do
    // not load it.
    const std::string iconFrame = noGuild == 1 ? std::string() : TextureController::instance()->getGuildIcon(guildIcon);
    if (Widget* panel = find(side.panel)) {
        if (name) setWidgetText(replayFind(panel, "name"), name);
        Widget* icon = replayFind(panel, "icon_guild");
        // The guild's name, beside its icon or within it, goes with the icon.
        Widget* guildName = replayFind(panel, "name_guild");
        if (guildName) guildName->setVisible(noGuild != 1);
        if (noGuild == 1) {
            Widget* resources = replayFind(panel, "Panel_Resouces");
            if (resources && icon) {
                icon->setVisible(false);
                // The resources take up the room of the hidden icon: at y 40 with an icon 30 high
                // they move to 70. The shift is relative to where the panel stands at the time of
                // the call.
                resources->setPositionY(resources->getPositionY() + icon->getContentSize().height);
            }
        } else if (icon) {
            icon->setVisible(true);
            loadFrame(icon, iconFrame);
            setWidgetText(guildName, guild);
        }
    }
    // The result panel is filled in now, while it is still hidden, so the names are in place when
    // onRemainTime() shows it.
    if (!resultPanel_) return;
    if (name) setWidgetText(replayFind(resultPanel_, side.resultName), name);
    if (Widget* icon = replayFind(resultPanel_, side.resultIcon)) {
        icon->setVisible(noGuild != 1);
        if (noGuild != 1) {
            loadFrame(icon, iconFrame);
            setWidgetText(replayChild(icon, "label_guild_name"), guild);
        }
    }
}

void ReplayState::onReceiverResouces(uint32_t type, int32_t amount) {
    const char* name = type == DataKeys::crystal       ? "attacker_crystalveinnum"
                       : type == DataKeys::magicspring ? "attacker_magicspringnum"
                                                       : nullptr;
    // A type that is neither crystal nor magicspring leaves the name null and changes no label.
    if (name) setWidgetText(inResult(name), std::to_string(amount));
}

void ReplayState::onReceiveRemainResouces(uint32_t type, int32_t amount) {
    const char* name = type == DataKeys::crystal       ? "defender_crystalveinnum"
                       : type == DataKeys::magicspring ? "defender_magicspringnum"
                                                       : nullptr;
    if (name) setWidgetText(inResult(name), std::to_string(amount));
}

// The defender's rings come before the attacker's in the arguments, the reverse of most pairs
// here.
void ReplayState::onReceiveStar(int32_t, int32_t defenderRings, int32_t attackerRings) {
    setWidgetText(inResult("defender_mojienum"), std::to_string(defenderRings));
    setWidgetText(inResult("attacker_mojienum"), std::to_string(attackerRings));
}

// ---- the armies -----------------------------------------------------------------------------

void ReplayState::onReceiveAttackerHarriableArmy(uint32_t type, int32_t level, int32_t count) {
    addArmyCell("attacker_end_armylist", type, level, count, true);
}

void ReplayState::onReceiveAttackerLoseArmy(uint32_t type, int32_t level, int32_t count) {
    addArmyCell("attacker_lose_armylist", type, level, count, true);
}

void ReplayState::onReceiveDefenderHarriableArmy(uint32_t type, int32_t level, int32_t count) {
    addArmyCell("defender_end_armylist", type, level, count, false);
}

void ReplayState::onReceiveDefenderLoseArmy(uint32_t type, int32_t level, int32_t count) {
    addArmyCell("defender_lose_armylist", type, level, count, false);
}

void ReplayState::addArmyCell(const char* listName, uint32_t type, int32_t level, int32_t count, bool attackerList) {
    auto* list = dynamic_cast<wren::ui::ListView*>(inResult(listName));
    if (!list || !armyCellTemplate_) return;
    Widget* cell = armyCellTemplate_->clone();
    cell->setName(kCellName);
    if (auto* icon = dynamic_cast<wren::ui::ImageView*>(replayChild(cell, "armyicon"))) {
        // The two flags are equal exactly when the list belongs to the viewer's side. For a viewer
        // who defended, the attacker's list gets the other race and the defender's list the
        // viewer's own.
        SceneIconMan::instance()->setWidgetIcon(icon, type, raceOfSide(attackerList == isAttacker_));
    }
    // Whole numbers, however long the scripts' or the statistics' values are.
    setWidgetText(replayChild(cell, "losenum"), timesText(static_cast<uint32_t>(count)));
    // Levels count from 0 in the data and from 1 on screen, so level 4 shows as 5. The addition is
    // done unsigned, so it cannot overflow a signed value.
    setWidgetText(replayChild(cell, "armylvl"), std::to_string(static_cast<uint32_t>(level) + 1u));
    cell->setVisible(true);
    list->pushBackItem(cell);
}

// Adds one cell that stands for all the guild's units of a side, to the list of units sent and to
// the list of those lost. It carries the guild's picture in place of a unit's, has no level and
// reads "x1" whatever the number of units.
void ReplayState::addGuildCell(const Side& side) {
    auto* end = dynamic_cast<wren::ui::ListView*>(inResult(side.endList));
    if (!end || !armyCellTemplate_) return;
    Widget* cell = armyCellTemplate_->clone();
    cell->setName(kCellName);
    loadFrame(replayChild(cell, "armyicon"), *side.noGuild == 1
                                                 ? std::string(kUnknownGuildFrame)
                                                 : TextureController::instance()->getGuildIcon(*side.guildIcon));
    setWidgetText(replayChild(cell, "losenum"), "x1");
    screen::setVisible(replayChild(cell, "armylvl"), false);
    cell->setVisible(true);
    end->pushBackItem(cell);
    if (auto* lose = dynamic_cast<wren::ui::ListView*>(inResult(side.loseList))) {
        // The first cell already belongs to the other list, and a widget can have only one parent,
        // so the second list gets a copy.
        Widget* copy = cell->clone();
        copy->setVisible(true);
        lose->pushBackItem(copy);
    }
}

void ReplayState::fillArmyLists() {
    const FightResult& result = FightResult::instance();
    fillSide(result.attackers, true);
    fillSide(result.defenders, false);
}

void ReplayState::fillSide(const FightResult::UnitMap& units, bool attackers) {
    // Every type the statistics hold, in display order; types of one rank keep the map's.
    std::vector<uint32_t> types;
    types.reserve(units.size());
    for (const auto& [type, entries] : units) types.push_back(type);
    std::stable_sort(types.begin(), types.end(),
                     [](uint32_t a, uint32_t b) { return troopDisplayRank(a) < troopDisplayRank(b); });
    bool guildUnits = false;
    for (uint32_t type : types) {
        for (const FightResult::soliderInfo& entry : units.at(type)) {
            if (attackers) {
                // A level of 101 or more is passed on as 0, which addArmyCell() shows as 1.
                onReceiveAttackerHarriableArmy(type, entry.level > kHighestAttackerLevel ? 0 : entry.level,
                                               entry.count);
            } else {
                onReceiveDefenderHarriableArmy(type, entry.level, entry.count);
            }
            int32_t lost = 0;
            if (entry.fromGuild > 0) {
                // The guild's units are shown by the guild cell; this cell counts them as
                // lost whatever became of them, never more than took part.
                const int32_t n = entry.dead != 0 ? entry.dead - entry.deadFromGuild + entry.fromGuild : entry.fromGuild;
                lost = std::min(entry.count, n);
                guildUnits = true;
            } else if (entry.dead != 0) {
                lost = entry.dead;
            } else {
                // An entry with no dead and no guild units gets a cell in the list of units sent
                // but none in the list of losses.
                continue;
            }
            if (attackers) {
                onReceiveAttackerLoseArmy(type, entry.level, lost);
            } else {
                onReceiveDefenderLoseArmy(type, entry.level, lost);
            }
        }
    }
    // Added once after the loop, however many entries had guild units, so it stands last in its
    // lists.
    if (guildUnits) addGuildCell(attackers ? attackerSide() : defenderSide());
}

// ---- the buttons ----------------------------------------------------------------------------

void ReplayState::onSpeedTouched(Widget* button) {
    if (!button) return;
    const int32_t speed = nextSpeed(speedOfTag(button->getTag()));
    button->setTag(speed);
    setWidgetText(button, "X  " + std::to_string(speed));
    // The speed divides the tick period, so speed 2 halves the time between ticks. It must not be
    // 0, and the division drops any remainder.
    restartFightLoop(kPlayTickMs / static_cast<uint64_t>(speed));
}

void ReplayState::onReplayTouched() {
    RefHold hold(this);
    // A pulse cut off before its callback would leave its flag false and block further pulses, so
    // both flags are set again for the new run.
    crystalPulseReady_ = waterPulseReady_ = true;
    VideoMgr::instance().removeDropMarkers();
    // The timer returns to the base period together with the tag and text set below, so the button
    // and the real speed agree when the battle starts over.
    restartFightLoop(kPlayTickMs);
    if (Widget* speed = find("btn_replay_speed")) {
        speed->setVisible(false);
        speed->setTag(1);
        setWidgetText(speed, "X 1");
    }
    GameController& controller = GameController::instance();
    // Routes and scene are cleared before the script is asked to play the video again, so the new
    // run does not meet what the last one left behind.
    controller.routeController().cleanUp();
    controller.leaveScene();
    callScriptFunction("MailMgr.replayVideo");
}

void ReplayState::onGoHomeTouched() {
    RefHold hold(this);
    VideoMgr::instance().removeDropMarkers();
    WaittingState* curtain = WaittingState::instance();
    curtain->notifyLoaded();
    // The real departure waits for the curtain, which gets goHomeLoaded() as its callback; until
    // then the scene stays as it is.
    curtain->show(kGoHomeCurtain, this, static_cast<wren::SEL_CallFunc>(&ReplayState::goHomeLoaded));
}

void ReplayState::goHomeLoaded() {
    RefHold hold(this);
    GameController& controller = GameController::instance();
    controller.routeController().cleanUp();
    controller.leaveScene();
    // Puts the base period back, so a faster replay speed does not carry over to what FightModel
    // does after this screen.
    restartFightLoop(kPlayTickMs);
    controller.setGameMode(0);
    callScriptFunction("LuaEntry.buildHomeload");
    callScriptFunction("TroopMgr.restoreSoliders");
    if (AppGame* app = owner()) app->translateState("HomeState", true);
}

void ReplayState::closeState(State_Action action) {
    // The script call and the steps after it still use this object, so it is held until the method
    // returns.
    RefHold hold(this);
    crystalPulseReady_ = waterPulseReady_ = true;
    BattleCenter* battle = GameWorld::instance().battleCenter();
    if (battle) battle->clearBloodbars();
    setListening(false);
    // Another screen may have taken a listener since: only this screen's own go.
    if (battle && battle->listener() == this) battle->setListener(nullptr);
    if (FightResult::instance().listener == this) FightResult::instance().setListener(nullptr);
    VideoMgr& video = VideoMgr::instance();
    if (video.uiListener() == this) video.setUIListener(nullptr);
    video.removeDropMarkers();
    for (const char* name : kArmyLists) {
        // The lists are found through the layout, so they have to be emptied before the base class
        // closes it.
        if (auto* list = dynamic_cast<wren::ui::ListView*>(find(name))) list->removeAllItems();
    }
    callScriptFunction("Replay.cleanExtraData");
    arrowAirShip_.reset();
    countingDown_ = false;
    // These point into the layout that is about to close. Methods such as onRemainTime() and
    // addArmyCell() test them for null, so a late call leaves the old widgets alone.
    timeLabel_ = resultPanel_ = armyCellTemplate_ = nullptr;
    BaseAppState::closeState(action);
}
