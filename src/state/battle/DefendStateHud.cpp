// The battle screen's heads-up display: fixed texts, the countdown, the battle time,
// the plunder counters, the shield notice, the moat spell buttons, and what the
// scripts' visitor hands over for the result panels.
#include <cstdio>
#include <string>
#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "src/app/AppGame.h"
#include "src/data/DataKeys.h"
#include "src/fight/FightModel.h"
#include "src/fight/MoatSpellConfig.h"
#include "src/fight/VideoMgr.h"
#include "src/script/ScriptCall.h"
#include "src/state/battle/DefendState.h"
#include "src/state/battle/MoatButtonAnimation.h"
#include "src/ui/ArrowAirShip.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/RefHold.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/actions/XGrowAction.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/visuals/SceneIconMan.h"
#include "src/world/visuals/TextureController.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Widget.h"

namespace {

// Reads the number a label shows. strtol stops at the first character that is not a digit and
// gives 0 for text without a leading number, so an empty label counts from 0.
int32_t leadingInt(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }

// The cast gives null for a null widget as well as for one that is not a LoadingBar, so callers
// can pass the result of a lookup unchecked.
void setPercent(wren::ui::Widget* widget, float percent) {
    if (auto* bar = dynamic_cast<wren::ui::LoadingBar*>(widget)) bar->setPercent(percent);
}

// A Layout shows its colour as its background, so it takes the colour there; other widgets are
// tinted as a whole. A null widget fails the cast and the second test and is left alone.
void setColour(wren::ui::Widget* widget, const wren::Color3B& colour) {
    if (auto* panel = dynamic_cast<wren::ui::Layout*>(widget)) {
        panel->setBackGroundColor(colour);
    } else if (widget) {
        widget->setColor(colour);
    }
}

// The race whose icons an army cell shows: the world's own, or the other side's.
int32_t ownRace() { return GameWorld::instance().race(); }
// Turns race 1 into 2, and whatever else the world holds into 1.
int32_t otherRace() { return GameWorld::instance().race() == 1 ? 2 : 1; }

}  // namespace

// ---- fixed texts and the countdown -------------------------------------------------------

void DefendState::initTexts() {
    // The mode is read once, so that all texts of this pass agree on whether the player attacks
    // (modes 4, 11, 18) or defends.
    const bool attack = isAttackMode(controller_.getGameMode());
    auto text = [this](const char* name, const char* id) { screen::setText(widget(name), translatedText(id)); };
    text("defendSuccess", attack ? "TID_ATTACK_SUCCESS" : "TID_DEFEND_SUCCESS");
    text("harriedStoneNum_4", attack ? "TID_ATTACK_LOSE" : "TID_DEFEND_LOSE");
    screen::setText(widget("Label_Result_percent"), screen::format("TID_REPLAY_RESULT", {0}));
    text("attackerIdPrex", "TID_ATTACKER");
    text("harryabletext", "TID_HARRYABLE_RESOUCE");
    text("harriedText", "TID_HARRIED_RESOUCE");
    text("borntText", "TID_BURN_MOAT");
    text("iceText", "TID_ICE_MOAT");
    text("lockText", "TID_ICE_MOAT_LOCK");
    text("mojietext", "TID_GET_OR_LOSE_RING");
    text("mojietext_0", "TID_GET_OR_LOSE_RING");
    text("Label_lose", "TID_LOSS_THING");
    text("btn_sure", "TID_BTN_OK");
    text("btn_replay", "TID_REPLAY");
    text("btn_share", "TID_SHARE_VIDEO");
    screen::setText(screen::child(widget("Button_end_war"), "label"), translatedText("TID_END_WAR"));
    text("Label_attacker", "TID_THE_ATTACKER");
    text("Label_defender", "TID_THE_DEFENDER");
    text("Label_got_resource", "TID_PLUNDERED_RESOURCE");
    text("Label_end_resource", "TID_REMAIN_RESOURCE");
    text("Label_attacker_lose_army", "TID_ARMY_LOSE");
    text("Label_defender_lose_army", "TID_ARMY_LOSE");
    text("Label_attacker_send_army", "TID_DISPATCH_ARMY");
    text("Label_defender_send_army", "TID_DISPATCH_ARMY");
    if (wren::ui::Widget* population = widget("label_population")) {
        // Stays 0 when the script gives no number; the label then shows 0 minus the population
        // already used.
        int32_t allowance = 0;
        callScriptForInt("BattleDefend.getCanDrpSoldierNum", allowance);
        // The script call can end with the layout closed. The population pointer would then be
        // gone with it, so nothing after this point may touch a widget.
        if (!root()) return;
        screen::setText(population, screen::format("TID_POPULATION_CAN_PUT", {allowance - populationUsed_}));
        population->setVisible(false);
    }
    // The text for a battle without a star, by side: the attack has failed or the defence has
    // held. onReceiveStar replaces it in modes 4, 11 and 6 when the result comes in.
    screen::setText(under(overPanel_, "battleresult"), translatedText(attack ? "TID_ATTACK_LOSE" : "TID_DEFEND_SUCCESS"));
    screen::setText(under(overPanel_, "BitmapLabel_starts"), attack ? "000" : "111");
    // Outside mode 4 the countdown image is put away at its starting scale, from which the first
    // round of actionCountdown grows it to full size.
    if (controller_.getGameMode() != 4) {
        if (wren::ui::Widget* countdown = widget("Image_Countdown")) {
            countdown->setVisible(false);
            countdown->setScale(kCountdownScale);
        }
    }
}

// Holds the fight back while the image counts in. Four rounds of fade in (0.1 s), growth (0.5 s)
// and fade out (0.25 s) take 0.85 s each, 3.4 s together, and each ends in countdownStep, which
// prepares the next round; the fourth starts the fight loop.
void DefendState::actionCountdown() {
    wren::ui::Widget* image = widget("Image_Countdown");
    // This return has to come before the timer is removed: without an image no sequence runs, and
    // nothing here would put the timer back.
    if (!image) return;
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(&FightModel::instance());
    // FadeIn raises the opacity, so the image has to start out fully transparent.
    image->setOpacity(0);
    loadFrame(image, "icon_countdown3.png");
    image->setVisible(true);
    std::vector<wren::FiniteTimeAction*> steps;
    for (int step = 1; step <= 4; ++step) {
        steps.push_back(wren::FadeIn::create(0.1f));
        steps.push_back(wren::ScaleTo::create(0.5f, 1.0f));
        steps.push_back(wren::FadeOut::create(0.25f));
        // The step is captured by value because the callback runs long after the loop has ended.
        steps.push_back(wren::CallFunc::create([this, step] { countdownStep(step); }));
    }
    image->runAction(wren::Sequence::create(steps));
}

// Runs at the end of a round, when the image has faded out, so the change of frame and the jump
// back to half size are not seen. The frame loaded belongs to the round that follows: step 2 loads
// the 2 for the third round, step 3 the 1 for the fourth.
void DefendState::countdownStep(int step) {
    wren::ui::Widget* image = widget("Image_Countdown");
    if (!image) return;
    static const char* const kFrames[] = {"icon_countdown3.png", "icon_countdown2.png", "icon_countdown1.png",
                                          "icon_countdown3.png"};
    // Steps count from 1 and the table from 0. A step outside 1 to 4 would read past the table, so
    // the loop in actionCountdown and this array must keep the same length.
    loadFrame(image, kFrames[step - 1]);
    image->setScale(kCountdownScale);
    if (step < 4) return;
    image->setVisible(false);
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
        // Puts back the fight loop timer that actionCountdown removed, now that the last round is
        // over.
        time->addTimer(&FightModel::instance(), kFightLoopMs, true);
    }
}

// ---- time, plunder and the shield ----------------------------------------------------------

void DefendState::onBattleTime(double, double remaining) {
    if (!root()) return;
    if (wren::ui::Widget* label = widget("battletime")) {
        // Below a minute on every tick, in every battle of the process.
        if (remaining < kRedBelowMs) label->setColor(wren::Color3B(255, 0, 0));
        // The clock reports milliseconds and the cast drops the fraction: 59999 shows as 59
        // seconds, already in red.
        screen::setText(label, formatTimeSpan(static_cast<int>(remaining / 1000.0)));
    }
    // Guild units are paced by the clock's reports rather than by a timer of their own, so no unit
    // drops while the clock is silent. This stands outside the label test, so a layout without the
    // time label still drops them.
    if (guildDropping_) stepGuildDrop();
}

// Counts a label from the number it shows now to the new one. The running count is stopped first,
// or two would write to the same label; a count from 100 to 200 cut off at 150 goes on from 150.
void DefendState::growLabel(wren::ui::Widget* label, int32_t to) {
    if (!label) return;
    label->stopAllActions();
    const int32_t from = leadingInt(widgetText(label));
    label->runAction(XGrowAction::create(
        from, to, [label](int32_t value) { screen::setText(label, std::to_string(value)); }, kGrowSeconds));
}

// Swells an icon to 1.2 and back within 0.2 s. With rearm set, the end of the pulse writes 1
// through ready, so the pointer must then be non-null and outlive the action; the caller passes a
// member of the screen. Without rearm it is not used and may be null.
void DefendState::pulse(wren::ui::Widget* icon, bool rearm, uint8_t* ready) {
    if (!icon) return;
    std::vector<wren::FiniteTimeAction*> steps;
    steps.push_back(wren::ScaleTo::create(kPulseSeconds, kPulseScale));
    steps.push_back(wren::ScaleTo::create(kPulseSeconds, 1.0f));
    if (rearm) {
        steps.push_back(wren::CallFunc::create([icon, ready] {
            *ready = 1;
            // Stopping the running sequence from its own call: held for the call.
            RefHold hold(icon);
            icon->stopAllActions();
        }));
    }
    icon->runAction(wren::Sequence::create(steps));
}

// Updates the counters of one resource, the amount still stored and the amount plundered, and
// pulses both icons. Reports can come faster than a pulse lasts, so a flag for each resource lets
// the numbers follow every report but starts no new pulse while one is running.
void DefendState::notifyHarriedResouce(uint32_t type, int32_t stored, int32_t plundered) {
    if (!root()) return;
    const bool crystal = type == DataKeys::crystal;
    if (!crystal && type != DataKeys::magicspring) return;
    // A reference, since the flag is cleared below and its address goes to the pulse that sets it
    // again.
    uint8_t& ready = crystal ? crystalPulseReady_ : waterPulseReady_;
    // Read once, so both icons act on the same answer.
    const bool pulses = ready != 0;
    growLabel(widget(crystal ? "harryableStoneNum" : "harryablewaerNum"), stored);
    if (pulses) pulse(widget(crystal ? "stoneIcon" : "waterIcon"), false, nullptr);
    if (wren::ui::Widget* got = widget(crystal ? "harriedStoneNum" : "harriedWaterNum")) {
        // A counter still at 0 jumps to the first amount instead of counting up to it: with 500
        // plundered the label is set to 500, and the growth below then runs from 500 to 500.
        if (leadingInt(widgetText(got)) == 0) screen::setText(got, std::to_string(static_cast<uint32_t>(plundered)));
        growLabel(got, plundered);
    }
    // The second pulse alone rearms the flag; the first was started with rearm off, as both end at
    // about the same time.
    if (pulses) pulse(widget(crystal ? "stoneIcon_1" : "waterIcon_2"), true, &ready);
    // Cleared after the pulses are started. The rearming call sits at the end of the sequence, 0.2
    // s later, so it cannot be overwritten here.
    ready = 0;
}

// Gives level 0 and not destroyed when there is no building centre or no town hall. Status 6 is
// what counts as destroyed. Callers that want only the level pass null.
int32_t DefendState::townHallLevel(bool* destroyed) const {
    BuildingCenter* buildings = GameWorld::instance().buildingCenter();
    GameObject* hall = buildings ? buildings->buildingById(DataKeys::TownHall) : nullptr;
    if (destroyed) *destroyed = hall && hall->getStatus() == 6;
    return hall ? hall->level() : 0;
}

// Tells the defender of a longer shield as the damage grows. Levels run the other way round, a
// lower one meaning more hours, and shieldLevel_ starts at 3 and only falls here, so a level is
// announced at most once. For example, 30 percent with the hall standing gives level 2 and 2
// hours; losing the hall at the same percentage gives level 1 and 6 hours.
void DefendState::onFightResultChanged(int32_t, float percent) {
    if (!root()) return;
    bool inserted = false;
    if (callScriptForBool("BattleMgr.isInsertFlag", inserted) && inserted) return;
    bool destroyed = false;
    townHallLevel(&destroyed);
    int32_t level = 3;
    if (percent <= 20) {
        level = 3;
    } else if (percent <= 40) {
        level = 2;
    } else if (percent < 50) {
        level = 1;
    } else if (percent < 99) {
        level = 2;
    } else {
        level = 1;
    }
    // A destroyed hall is worth one level at any percentage: at 10 percent it turns 3 into 2, at
    // 100 percent 1 into 0, the longest shield.
    if (destroyed) --level;
    // Damage reports repeat, and a later percentage can map to a higher level than one already
    // reached; neither brings a tip. The level is kept for the live defence alone.
    if (level >= shieldLevel_ || controller_.getGameMode() != kLiveDefence) return;
    shieldLevel_ = level;
    const int32_t hours = level == 0 ? 12 : level == 1 ? 6 : 2;
    screen::refusalTip(screen::format("TID_BATTLE_GET_SHILED", {hours}));
}

// ---- the moat spell buttons ----------------------------------------------------------------

void DefendState::updateFreezeButton() {
    bool available = false;
    if (BuildingCenter* buildings = GameWorld::instance().buildingCenter()) {
        if (const BuildingCenter::TypeList* moats = buildings->buildingsOfType(DataKeys::Moat)) {
            for (GameObject* moat : *moats) available = available || (moat && moat->level() >= 4);
        }
    }
    setPercent(widget("freezeProgress"), available ? 100.0f : 0.0f);
    screen::setVisible(widget("freezeProgress"), available);
    screen::setVisible(widget("bg_loading_ice"), available);
    wren::ui::Widget* button = widget("iceMoat");
    if (!button) return;
    auto* b = dynamic_cast<wren::ui::Button*>(button);
    // Both moat buttons share these two frames as their available and unavailable looks, so
    // btn_fire.png on the freeze button is intended by the same rule as on the burn button.
    if (b) b->loadTextureNormal(available ? "btn_fire.png" : "btn_ice.png", wren::ui::Widget::TextureResType::PLIST);
    // The tag is how startMoatSpell learns whether the spell is available: 0 makes a touch answer
    // with a tip. The button stays touchable for that reason.
    button->setTag(available ? 1 : 0);
    if (available && moatButtonAnimation_) moatButtonAnimation_->attach(MoatButtonAnimation::kFreeze, button);
}

void DefendState::updateBurnButton() {
    bool available = false;
    if (BuildingCenter* buildings = GameWorld::instance().buildingCenter()) {
        if (const BuildingCenter::TypeList* moats = buildings->buildingsOfType(DataKeys::Moat)) {
            // Any moat from level -1 up will do, which is level 0 in the count shown to the
            // player.
            for (GameObject* moat : *moats) available = available || (moat && moat->level() >= -1);
        }
    }
    setPercent(widget("borntProgress"), available ? 100.0f : 0.0f);
    screen::setVisible(widget("borntProgress"), available);
    screen::setVisible(widget("bg_loading"), available);
    wren::ui::Widget* button = widget("bornMoat");
    if (!button) return;
    auto* b = dynamic_cast<wren::ui::Button*>(button);
    if (b) b->loadTextureNormal(available ? "btn_fire.png" : "btn_ice.png", wren::ui::Widget::TextureResType::PLIST);
    button->setTag(available ? 1 : 0);
    if (available && moatButtonAnimation_) moatButtonAnimation_->attach(MoatButtonAnimation::kBurn, button);
}

void DefendState::onTouchBurnMoat() { startMoatSpell(true); }
void DefendState::onTouchIceMoat() { startMoatSpell(false); }

// Casts one of the two spells for a touch. An unavailable spell gets a tip, and a touch during a
// running spell or this spell's own recharge is dropped silently. Otherwise both buttons are
// locked, the bar is emptied and the spell is queued; progress and spellEnded unlock the buttons
// later.
void DefendState::startMoatSpell(bool burn) {
    wren::ui::Widget* button = widget(burn ? "bornMoat" : "iceMoat");
    if (!button) return;
    if (button->getTag() == 0) {
        screen::refusalTip(screen::format(burn ? "TID_MOAT_CAN_BURN" : "TID_MOAT_CAN_ICE", {burn ? 0 : 5}));
        return;
    }
    MoatSpellConfig& moats = MoatSpellConfig::instance();
    // A running spell blocks both kinds, while a recharge blocks only its own, so the other spell
    // can be cast while this one recharges.
    if (moats.running || (burn ? moats.burnCooling : moats.freezeCooling)) return;
    if (moatButtonAnimation_) burn ? moatButtonAnimation_->stopBurn() : moatButtonAnimation_->stopIce();
    button->setTouchEnabled(false);
    // One spell runs at a time, so the other button is locked too. It comes back through
    // spellEnded, this one through progress when its recharge is full.
    if (wren::ui::Widget* other = widget(burn ? "iceMoat" : "bornMoat")) other->setTouchEnabled(false);
    setPercent(widget(burn ? "borntProgress" : "freezeProgress"), 0.0f);
    // The spell starts on the next fight tick, where a replay of this battle starts it:
    // the state, the recharge, the video's record and the scripts' call come from there.
    VideoMgr::instance().queueMoatSpell(burn ? VideoMgr::kMoatBurnStarted : VideoMgr::kMoatFreezeStarted);
    if (burn && FirstGuide::instance()->isRunning()) {
        // Static, so the tutorial's arrow and dialog are cleared and the world resumed for the
        // first guided burn of the process, even if the screen is built anew.
        static bool guided = false;
        if (!guided) {
            guided = true;
            FirstGuide::instance()->hideArrow();
            FirstGuide::instance()->hideDialog();
            FirstGuide::instance()->resumeWorld();
        }
    }
}

// Refills the bar of a recharging spell, with ratios from 0 to 1. One report moves one bar, and
// burn is looked at first. At 1 the button takes touches again and its animation restarts, undoing
// what startMoatSpell switched off.
void DefendState::progress(int32_t burn, int32_t freeze, float burnRatio, float freezeRatio) {
    if (!root()) return;
    if (burn) {
        setPercent(widget("borntProgress"), burnRatio * 100.0f);
        if (burnRatio >= 1.0f) {
            if (wren::ui::Widget* button = widget("bornMoat")) button->setTouchEnabled(true);
            if (moatButtonAnimation_) moatButtonAnimation_->playBurn();
        }
    } else if (freeze) {
        setPercent(widget("freezeProgress"), freezeRatio * 100.0f);
        if (freezeRatio >= 1.0f) {
            if (wren::ui::Widget* button = widget("iceMoat")) button->setTouchEnabled(true);
            if (moatButtonAnimation_) moatButtonAnimation_->playIce();
        }
    }
}

void DefendState::spellEnded() {
    if (!root()) return;
    const int32_t state = controller_.moatSpellState();
    if (state == 1) {
        // The freeze button is given back only from town hall level 6, a test apart from the moat
        // level checked in updateFreezeButton.
        if (townHallLevel(nullptr) >= 6) {
            if (wren::ui::Widget* ice = widget("iceMoat")) ice->setTouchEnabled(true);
        }
    } else if (state == 2) {
        if (wren::ui::Widget* burn = widget("bornMoat")) burn->setTouchEnabled(true);
    }
}

// ---- the visitor ----------------------------------------------------------------------------

void DefendState::onReceivedAttacker(const char* name, const char* guildName, int32_t guildId, int32_t iconId) {
    if (!root()) return;
    if (name) {
        screen::setText(widget("attackername"), name);
        screen::setText(under(overPanel_, "Label_attacker_name"), name);
    }
    const std::string guild = guildName ? guildName : "";
    const std::string iconFrame = guildId != 1 ? TextureController::instance()->getGuildIcon(iconId) : std::string();
    // Checked again after the icon lookup and before any widget is fetched, so no pointer is held
    // across that call.
    if (!root()) return;
    wren::ui::Widget* icon = widget("Image_guild_icon");
    wren::ui::Widget* panel = widget("Panel_had_got_resource");
    if (icon) {
        icon->setVisible(guildId != 1);
        if (guildId != 1) {
            if (!iconFrame.empty()) loadFrame(icon, iconFrame);
            screen::setText(screen::child(icon, "attackerGuildName"), guild);
            // Back down when an earlier battle without a guild moved the panel up.
            if (panel && icon->getPositionY() - panel->getPositionY() != guildIconGap_) {
                panel->setPositionY(icon->getPositionY() - guildIconGap_);
            }
        } else if (panel && icon->getPositionY() - panel->getPositionY() == guildIconGap_) {
            panel->setPositionY(panel->getPositionY() + icon->getContentSize().height);
        }
    }
    if (wren::ui::Widget* attackerIcon = widget("Image_attacker_guild_icon")) {
        attackerIcon->setVisible(guildId != 1);
        if (guildId != 1) {
            if (!iconFrame.empty()) loadFrame(attackerIcon, iconFrame);
            screen::setText(screen::child(attackerIcon, "label_guild_name"), guild);
        }
    }
}

// Writes the amounts without counting; notifyHarriedResouce later counts on from these numbers.
// Other resource types have no label and are ignored.
void DefendState::onReceivedHarriableResouce(uint32_t type, int32_t amount) {
    if (!root()) return;
    if (type == DataKeys::crystal) screen::setText(widget("harryableStoneNum"), std::to_string(amount));
    if (type == DataKeys::magicspring) screen::setText(widget("harryablewaerNum"), std::to_string(amount));
}

void DefendState::onReceivedHarriableRing(int32_t win, int32_t loss) {
    if (!root()) return;
    screen::setText(widget("sucRgNum"), std::to_string(win));
    screen::setText(widget("loseRgNum"), std::to_string(loss));
}

void DefendState::onReceiveAttackerHarriableArmy(uint32_t type, int32_t level, int32_t count) {
    if (!root()) return;
    const int32_t mode = controller_.getGameMode();
    // The attacker's troops are the player's own in modes 4 and 11 and the other side's in the
    // live defence. Remaining modes pass race 0.
    const int32_t race = mode == 4 || mode == 11 ? ownRace() : mode == kLiveDefence ? otherRace() : 0;
    panels_.addArmyCell(under(overPanel_, "attacker_end_armylist"), type, level, count, race);
}

void DefendState::onReceiveAttackerLoseArmy(uint32_t type, int32_t level, int32_t count) {
    if (!root()) return;
    const int32_t mode = controller_.getGameMode();
    const int32_t race = mode == 4 || mode == 11 ? ownRace() : mode == kLiveDefence || mode == 18 ? otherRace() : 0;
    panels_.addArmyCell(under(overPanel_, "attacker_lose_armylist"), type, level, count, race);
}

void DefendState::onReceiveDefenderHarriableArmy(uint32_t type, int32_t level, int32_t count) {
    if (!root()) return;
    const int32_t mode = controller_.getGameMode();
    const int32_t race = mode == kLiveDefence || mode == 18 ? ownRace() : 0;
    panels_.addArmyCell(under(overPanel_, "defender_end_armylist"), type, level, count, race);
}

// The counterpart of the attacker's losses with the races swapped. These cells go to a list under
// the result bottom, not directly under the over panel as the other three do.
void DefendState::onReceiveDefenderLoseArmy(uint32_t type, int32_t level, int32_t count) {
    if (!root()) return;
    const int32_t mode = controller_.getGameMode();
    const int32_t race = mode == 4 || mode == 11 ? otherRace() : mode == kLiveDefence || mode == 18 ? ownRace() : 0;
    panels_.addArmyCell(under(panels_.resultBottom(), "SoldierListView"), type, level, count, race);
}

void DefendState::onReceiverResouces(uint32_t type, int32_t amount) {
    if (!root()) return;
    if (type == DataKeys::crystal) screen::setText(under(overPanel_, "attacker_crystalveinnum"), std::to_string(amount));
    if (type == DataKeys::magicspring) screen::setText(under(overPanel_, "attacker_magicspringnum"), std::to_string(amount));
}

void DefendState::onReceiveRemainResouces(uint32_t type, int32_t amount) {
    if (!root()) return;
    if (type == DataKeys::crystal) screen::setText(under(overPanel_, "defender_crystalveinnum"), std::to_string(amount));
    if (type == DataKeys::magicspring) screen::setText(under(overPanel_, "defender_magicspringnum"), std::to_string(amount));
}

void DefendState::onReceiveDeadSoldier(uint32_t type, int32_t level, int32_t count) {
    if (!root() || !overPanel_) return;
    wren::ui::Widget* list = screen::child(overPanel_, "losearmylist");
    wren::ui::Widget* model = screen::child(overPanel_, "armybg");
    if (!list || !model) return;
    // The armybg widget serves as the model for the cells. The clone gets another name, so it does
    // not answer to the model's, and is made visible itself in case the model is hidden.
    wren::ui::Widget* cell = model->clone();
    if (!cell) return;
    cell->setName("cloneCell");
    if (auto* icon = dynamic_cast<wren::ui::ImageView*>(screen::child(cell, "armyicon"))) {
        SceneIconMan::instance()->setWidgetIcon(icon, type, ownRace());
    }
    screen::setText(screen::find(cell, "losenum"), timesText(count));
    // Levels count from 0 and are shown from 1. The sum is taken in 64 bits, so the largest level
    // cannot overflow.
    screen::setText(screen::find(cell, "armylvl"), std::to_string(static_cast<int64_t>(level) + 1));
    cell->setVisible(true);
    list->addChild(cell);
}

void DefendState::onReceiveLoseArmy(uint32_t type, int32_t level, int32_t count) {
    if (!root()) return;
    panels_.addLostArmyCell(type, level, count, ownRace());
}

// Hands the amount to the panels without asking for a layout, as no widget is touched here;
// showResultLists later has the panels fill their lists.
void DefendState::onReceivedResultCellData(uint32_t type, int32_t amount, bool gained) {
    panels_.addResultCell(type, amount, gained);
}

// Runs half a second after the result arrives, as a delayed call, so the layout is checked anew.
// The troop table is used unchecked and must exist as long as the layout is open.
void DefendState::hideBattleHud() {
    if (!root()) return;
    screen::setVisible(screen::child(root(), "Defensing"), false);
    screen::setVisible(screen::child(root(), "Panel_Online_Defend"), false);
    troopTable_->setVisible(false);
    screen::setVisible(overPanel_, true);
}

void DefendState::onReceiveStar(int32_t stars, int32_t defenderRings, int32_t attackerRings) {
    if (!root()) return;
    if (arrowAirShip_) arrowAirShip_->hideAll();
    if (overPanel_) {
        // The battle display stays up for another half second while the texts below are already
        // being set, so the panel appears with its result in place.
        overPanel_->runAction(wren::Sequence::create(wren::DelayTime::create(0.5f),
                                                     wren::CallFunc::create([this] { hideBattleHud(); }), nullptr));
    }
    const int32_t mode = controller_.getGameMode();
    wren::ui::Widget* result = under(overPanel_, "battleresult");
    // The same stars read differently by mode: two stars are a success in mode 4, a failed
    // occupation in mode 11, which asks for three, and a lost defence in mode 6.
    if (mode == 4) screen::setText(result, translatedText(stars < 1 ? "TID_ATTACK_LOSE" : "TID_ATTACK_SUCCESS"));
    if (mode == 11) screen::setText(result, translatedText(stars < 3 ? "TID_OCCUPIED_FAIL" : "TID_OCCUPIED_WIN"));
    // The defender held when the raid won no star.
    if (mode == kLiveDefence) screen::setText(result, translatedText(stars < 1 ? "TID_DEFEND_SUCCESS" : "TID_DEFEND_LOSE"));
    screen::setText(under(overPanel_, "attacker_mojienum"), std::to_string(attackerRings));
    screen::setText(under(overPanel_, "defender_mojienum"), std::to_string(defenderRings));
    panels_.flyOlderStars(stars);
}

void DefendState::onReceiveBattleStars(int32_t stars, int32_t percent) {
    if (!root()) return;
    if (arrowAirShip_) arrowAirShip_->hideAll();
    if (overPanel_) {
        overPanel_->runAction(wren::Sequence::create(wren::DelayTime::create(0.5f),
                                                     wren::CallFunc::create([this] { hideBattleHud(); }), nullptr));
    }
    wren::ui::Widget* top = panels_.resultTop();
    screen::setText(under(top, "Label_per"), std::to_string(percent) + "%");
    wren::ui::Widget* destroy = under(top, "Label_destroy");
    wren::ui::Widget* word = under(top, "Imag_word");
    // The headline is filled in only when both widgets exist; the percentage above and the stars
    // below do not depend on them.
    if (destroy && word) {
        const int32_t mode = controller_.getGameMode();
        // The player's side: a raid on the player's base that won a star is the
        // player's defeat, one that won none the player's victory.
        const bool win = mode == kLiveDefence ? stars == 0 : stars != 0;
        const int language = owner() ? owner()->getLanguage(true) : 0;
        // The word is a picture for each language, 1 or 0. Another language keeps the picture the
        // layout has; without an owner 0 is used.
        if (language == 1) loadFrame(word, win ? "word_win.png" : "word_fail.png");
        if (language == 0) loadFrame(word, win ? "word_win_eng.png" : "word_fail_eng.png");
        loadFrame(under(top, "bg_top_slip"), win ? "slip_self_win.png" : "slip_self_fail.png");
        setColour(under(top, "Panel_color"), win ? wren::Color3B(219, 46, 0) : wren::Color3B(35, 59, 116));
        if (mode == 4 || mode == 18) screen::setText(destroy, translatedText("TID_DESTROY_NAME"));
        if (mode == kLiveDefence) screen::setText(destroy, translatedText("TID_DESTROYED_NAME"));
        if (mode == 11) {
            screen::setText(destroy, translatedText("TID_OCCUPY_PERCENT_NAME"));
            if (wren::ui::Widget* occupy = widget("Label_zhanlin")) {
                if (wren::ui::Widget* slip = under(panels_.resultBottom(), "slip_dowm")) {
                    // Everything on the slip is hidden first and the occupation text shown
                    // afterwards. The order matters if that text is itself one of the slip's
                    // children.
                    for (wren::Node* child : slip->getChildren()) child->setVisible(false);
                }
                occupy->setVisible(true);
                screen::setText(occupy, translatedText(stars == 3 ? "TID_OCCUPY_VICTORY" : "TID_OCCUPY_FAIL"));
            }
        }
    }
    panels_.flyNewerStars(stars);
}

// ---- the result lists ----------------------------------------------------------------------

void DefendState::reportLostArmy(bool attackerSide) {
    const FightResult& result = FightResult::instance();
    // A copy: the reports call out and the statistics may change meanwhile.
    const std::vector<BattleResultPanels::LostArmy> lost =
        BattleResultPanels::lostArmy(attackerSide ? result.attackers : result.defenders);
    for (const BattleResultPanels::LostArmy& line : lost) {
        // A report may close the screen, so this is asked before each line and the rest are
        // dropped.
        if (!root()) return;
        onReceiveLoseArmy(line.type, line.level, line.number);
    }
}

// Reports the losses of one side first, then shows both result parts and fills the resource lists.
// The second check is needed because the reports can end with the layout closed, and the panels
// must not be touched then.
void DefendState::showResultLists(bool attackerSide) {
    reportLostArmy(attackerSide);
    if (!root()) return;
    screen::setVisible(panels_.resultTop(), true);
    screen::setVisible(panels_.resultBottom(), true);
    panels_.fillResourceLists(root());
}
