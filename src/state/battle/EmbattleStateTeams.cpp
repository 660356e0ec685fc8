// The war teams of the battle preparation screen: their buttons, the drawn routes, the
// flag, the countdown, the boarding of troops and the launch delays.
#include <algorithm>
#include <cstdio>

#include "src/app/GameClient.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/state/battle/EmbattleEffect.h"
#include "src/state/battle/EmbattleState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "src/world/RecordValues.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/extension/TableView.h"
#include "wren/nodes/Sprite.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Text.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using TouchType = wren::ui::Widget::TouchEventType;
using Widget = wren::ui::Widget;

// Drives a battle team from its button to a launched route, keeping each button's stage in its
// tag: the team's own index while selectable, then drawing, flying and arrived. A touch on a
// button starts drawing, the end of the line puts up the flag, and the flag's OK starts the
// countdown and opens the troop panel. Troops then board one tap at a time, and once the route has
// been flown a second OK marks the team prepared and frees the add button for the next one. The
// current team, the drop counters and the flag are shared by all these steps.
constexpr int kMarkZOrder = 1000;
constexpr float kMarkLift = 7.0f;

void teamTip(const char* id, bool flagged) { Tips::instance()->addTips(translatedText(id).c_str(), flagged); }

void teamActive(Widget* w, bool on) {
    if (!w) return;
    w->setVisible(on);
    w->setTouchEnabled(on);
}

// Patterns take a number counted from 1, while the code counts teams from 0, so callers pass index
// + 1. Names longer than 63 characters would be cut.
std::string teamNumbered(const char* pattern, int32_t n) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

}  // namespace

// Gives null for an index outside 0 to kMaxTeams - 1, which covers curTeamIndex_ at -1 before a
// team is chosen; callers have to check the result.
Widget* EmbattleState::teamButton(int32_t index) const {
    return index >= 0 && index < kMaxTeams ? widget(teamNumbered("Button_WarTeam%d", index + 1).c_str()) : nullptr;
}

// How many units one tap boards: as many as fit in dropSet, but no more than are left. With
// dropSet 10, space 3 and count 5 it gives min(5, 10 / 3) = 3. A unit larger than the whole set,
// say space 12, still boards alone. The check for zero space has to come before the division.
int32_t EmbattleState::dropCountFor(int32_t dropSet, int32_t space, int32_t count) {
    if (space > dropSet) return 1;
    if (space <= 0) return 0;
    return std::min(count, dropSet / space);
}

// The bar is looked up inside the team's button. A missing button or a widget that is no
// LoadingBar is passed over silently, so an index of -1 does no harm here.
void EmbattleState::teamBar(int32_t index, float percent) {
    Widget* button = teamButton(index);
    if (!button) return;
    const std::string name = teamNumbered("ProgressBar_airship_warteam%d", index + 1);
    if (auto* bar = dynamic_cast<wren::ui::LoadingBar*>(screen::find(button, name.c_str()))) bar->setPercent(percent);
}

// Has to run before createEffects, which reads curTeamButton_ and shipCount_. The script is handed
// the route controller and returns the number of ships; the count stays 0 if nothing is returned.
void EmbattleState::initWarTeams() {
    curTeamButton_ = nullptr;
    curTeamIndex_ = -1;
    shipCount_ = 0;
    RouteController* routes = &GameController::instance().routeController();
    callScriptWith(
        "BattleEmbattle.initShip", 1, 1,
        [routes](kestrel::ScriptSystem& s) { s.pushUserType("RouteController", routes); },
        [this](kestrel::ScriptSystem& s) { shipCount_ = s.popInt(); });
    // Only the first team's button shows at the start; those of the other owned ships are set up
    // but stay hidden until onTouchAddWarTeam reveals them. Buttons beyond the ship count are
    // hidden for good.
    for (int32_t i = 0; i < kMaxTeams; ++i) {
        Widget* button = teamButton(i);
        if (i >= shipCount_) {
            screen::setVisible(button, false);
            continue;
        }
        if (button) {
            if (i == 0) {
                button->setVisible(true);
                curTeamButton_ = button;
                // The leftmost place, which showTroopPanel later trades with the current button's
                // own x.
                firstTeamX_ = button->getPositionX();
            } else {
                button->setVisible(false);
            }
            button->setTag(i);
            teamBar(i, 100.0f);
            button->setTouchEnabled(true);
            button->addTouchEventListener([this](wren::Ref* sender, TouchType type) {
                if (type != TouchType::ENDED) return;
                screen::Held hold(this);
                onTouchWarTeam(dynamic_cast<Widget*>(sender));
            });
            // The tag is overwritten as the team moves through its stages, so the index is also
            // kept here to restore it from.
            teamButtons_[button] = i;
        }
        if (i == 1) {
            if (Widget* add = widget("Button_Add_Warteam")) {
                teamActive(add, true);
                // The add button's tag is the index of the team it will reveal next, hence 1 for
                // the second team, and it stands where that team's button will appear.
                add->setTag(1);
                if (button) add->setPosition(button->getPosition());
            }
        }
    }
    Widget* loading = screen::find(widget("Slider_team_bg"), "Image_loading");
    // The ship count comes from a script and may exceed the buttons on the screen, so it is capped
    // at kMaxTeams.
    for (int32_t j = 0; j < std::min(shipCount_, kMaxTeams); ++j) {
        const std::string name = teamNumbered("img_warTeam%d", j + 1);
        Widget* knob = loading ? screen::find(loading, name.c_str()) : widget(name.c_str());
        if (!knob) continue;
        knob->setTag(j);
        // A knob can't be dragged until markTeamPrepared turns it on for its team.
        knob->setTouchEnabled(false);
        knob->addTouchEventListener([this](wren::Ref* sender, TouchType type) {
            auto* k = dynamic_cast<Widget*>(sender);
            // A cancelled touch is ignored: the knob and its delay stay as the last move left
            // them.
            if (!k || type == TouchType::CANCELED) return;
            screen::Held hold(this);
            const float x = type == TouchType::ENDED ? k->getTouchEndPosition().x : k->getTouchMovePosition().x;
            onTouchDelaySlider(k, static_cast<int32_t>(type), k->getTouchBeganPosition().x, x);
        });
        delaySliders_[static_cast<uint32_t>(j)] = knob;
    }
    if (Widget* time = widget("time")) {
        setWidgetText(time, formatTimeSpan(0));
        time->setPositionX(0.0f);
    }
    preparedCount_ = 0;
    addedCount_ = shipCount_ > 0 && teamButton(0) ? 1 : 0;
    guildUsed_ = false;
}

// The effects need all four targets. If one is missing effects_ stays null, which is why every use
// of it elsewhere is guarded.
void EmbattleState::createEffects() {
    effects_.reset();
    Widget* flagOk = flag_ ? screen::child(flag_, "Button_flag_ok") : nullptr;
    Widget* ok = widget("Button_OK");
    wren::extension::TableView* table = troops_->getTableView();
    if (!curTeamButton_ || !flagOk || !ok || !table) return;
    effects_ = std::make_unique<EmbattleEffect>(curTeamButton_, table, ok, flagOk);
    if (shipCount_ > 1) effects_->setAddAirshipEnabled(true);
    effects_->start();
}

// ---- selecting ---------------------------------------------------------------------------------

void EmbattleState::onTouchWarTeam(Widget* button) {
    if (!button || !root()) return;
    if (Widget* search = widget("Button_Search")) {
        search->setVisible(false);
        search->setTouchEnabled(false);
    }
    screen::setVisible(widget("Button_OK"), true);
    GameController& controller = GameController::instance();
    RouteController& routes = controller.routeController();
    const int32_t tag = button->getTag();
    if (tag == TEAM_TAG_FLYING) {
        // A second touch during the flight hurries it along instead of selecting anything.
        if (SplineRoute* route = routes.currentRoute()) route->fastForward();
        return;
    }
    // Touching the team being drawn gives the drawing up: the route is reset, the camera listener
    // taken off and the bar filled again.
    if (tag == TEAM_TAG_DRAWING) {
        showSelectedMark(false, nullptr);
        // Called while the button still carries TEAM_TAG_DRAWING, so for the current team
        // showTroopPanel returns before it moves any buttons. The tag must therefore be restored
        // only afterwards.
        showTroopPanel(false);
        screen::setVisible(tips_, false);
        troops_->setTouchEnabled(false);
        hideFlag();
        canAddTeam_ = false;
        teamTip("TID_CAN_CHECK_BUILDING_NOW", false);
        if (CameraController* camera = controller.cameraController()) camera->setListener(nullptr);
        routes.resetCurrentRoute();
        const auto found = teamButtons_.find(button);
        button->setTag(found != teamButtons_.end() ? found->second : 0);
        teamBar(curTeamIndex_, 100.0f);
        return;
    }
    if (tag == TEAM_TAG_ARRIVED) {
        teamTip("TID_TRY_OTHER_AIRSHIP", true);
        return;
    }
    // Any other tag is the team's own index, so it is read before TEAM_TAG_DRAWING replaces it.
    curTeamButton_ = button;
    curTeamIndex_ = tag;
    button->setTag(TEAM_TAG_DRAWING);
    showSelectedMark(true, button);
    teamTip("TID_START_DRAW_ROUTE_PLEASE", false);
    hideFlag();
    // Listening to the camera keeps the flag over its point in the scene, through onCameraChanged.
    if (CameraController* camera = controller.cameraController()) camera->setListener(this);
    controller.enableDrawRoute(curTeamIndex_);
    if (FirstGuide::instance()->isRunning()) button->setTouchEnabled(false);
    FirstGuide::instance()->notifyTeamChosen();
    if (effects_) {
        effects_->setPlaying(true);
        effects_->setState(0);
    }
}

// ---- drawing ---------------------------------------------------------------------------------

void EmbattleState::onBeginDraw() {
    if (!root()) return;
    setWidgetText(tips_, translatedText("TID_TOUCH_EXIT_DRAW_ROUTE"));
    screen::setVisible(tips_, true);
    hideFlag();
}

// The bar shows the route length still left, not the length used: 30 drawn of 120 leaves 100 - 25
// = 75 percent.
void EmbattleState::onRouteLength(float length, float maxLength) {
    // A route without room says nothing about the bar.
    if (!root() || !(maxLength > 0.0f)) return;
    teamBar(curTeamIndex_, 100.0f - length * 100.0f / maxLength);
}

void EmbattleState::onEndDraw(const kestrel::Vector2F& lastPoint) {
    if (!root()) return;
    // The finger is up: the hint to lift it is told, and would only lie over the base
    // until the countdown gives the next one. The prompt to draw is followed too: its
    // tip goes before it stands over the flag's buttons.
    screen::setVisible(tips_, false);
    Tips::instance()->letGo();
    showFlag(true);
    // The flag's place is kept in scene coordinates, a fixed offset from the route's last point.
    // Calling onCameraChanged straight away puts it on the screen without waiting for the camera
    // to move.
    flagScenePos_ = kestrel::Vector2F(lastPoint.x + kFlagOffsetX, lastPoint.y + kFlagOffsetY);
    onCameraChanged(0.0f);
    setFlagOkEnabled(true);
    if (effects_) effects_->setState(2);
}

// Projects the stored scene point to the screen again, so the flag follows the map while the
// camera moves. The float argument isn't used.
void EmbattleState::onCameraChanged(float) {
    if (!flag_ || !root()) return;
    kestrel::Vector2F screenPoint;
    GameController::instance().toScreen(flagScenePos_, screenPoint);
    flag_->setPosition(wren::Vec2(screenPoint.x, screenPoint.y));
}

// ---- the flag ----------------------------------------------------------------------------------

void EmbattleState::onTouchFlowOk() {
    // One button serves two confirmations, told apart by the route controller's state: 1 accepts
    // the drawn route and starts the countdown, 2 accepts the boarded troops and finishes the
    // team.
    if (!root()) return;
    FirstGuide* guide = FirstGuide::instance();
    if (guide->isRunning()) {
        for (int32_t i = 0; i < kMaxTeams; ++i) {
            if (Widget* b = teamButton(i)) b->setTouchEnabled(false);
        }
    }
    hideFlag();
    GameController& controller = GameController::instance();
    const int32_t drawState = controller.routeController().state();
    if (drawState == 1) {
        // Input on the map is locked for the length of the countdown; endCountdown turns both
        // flags on again.
        controller.touchEnabled = false;
        controller.moveEnabled = false;
        // The tag must change before the panel is shown, since showTroopPanel returns early while
        // the current button is tagged as drawing.
        if (curTeamButton_) curTeamButton_->setTag(TEAM_TAG_FLYING);
        showTroopPanel(true);
        if (effects_) effects_->setState(0);
        if (Widget* countdown = widget("Image_Countdown")) startCountdown(countdown);
    } else if (drawState == 2) {
        if (!troops_->isTroopChosen()) {
            teamTip("TID_YOU_MUST_DROP_SOLIDER", true);
            // The flag was hidden above, so it is put back for the player to try again once a
            // troop is chosen.
            showFlag(true);
            return;
        }
        if (effects_) {
            if (Widget* add = widget("Button_Add_Warteam")) effects_->moveAddAirshipEffect(add);
            effects_->setKeepFight(true);
            effects_->setPlaying(false);
            const auto& entries = troops_->entries();
            for (size_t i = 0; i < entries.size(); ++i) effects_->setArmyMark(static_cast<int>(i), entries[i].count);
            effects_->setState(5);
        }
        // From here onTouchAddWarTeam may reveal the next team; it clears the permission again
        // when used.
        canAddTeam_ = true;
        if (curTeamButton_) {
            grayWidget(curTeamButton_);
            grayWidget(screen::find(curTeamButton_, "airship"));
        }
        // Counted as prepared before the panel closes, because showTroopPanel uses preparedCount_
        // to decide on the delay bar and the add button. With two ships, the first team gives 1 <
        // 2 and the add button returns; the second gives 2 < 2 and it stays away.
        markTeamPrepared(curTeamIndex_);
        showTroopPanel(false);
        troops_->refresh();
        troops_->setTouchEnabled(false);
    }
    if (guide->isRunning()) guide->notifyAirShipPlaced();
}

// Shows 3, 2 and 1 in turn, each fading in, growing to full size and fading out, then calls
// endCountdown. Stopping earlier actions first keeps two countdowns from running on one image.
void EmbattleState::startCountdown(Widget* image) {
    image->stopAllActions();
    image->setOpacity(0);
    loadFrame(image, "icon_countdown3.png");
    image->setVisible(true);
    auto beat = [] {
        return wren::Sequence::create(wren::FadeIn::create(kCountdownIn), wren::ScaleTo::create(kCountdownGrow, 1.0f),
                                      wren::FadeOut::create(kCountdownOut), nullptr);
    };
    // Sets the image back to half size between beats, or the next number would have nothing to
    // grow. The frame name is kept as a bare pointer until the action runs, so pass string
    // literals only.
    auto next = [image](const char* frame) {
        return wren::CallFunc::create([image, frame] {
            loadFrame(image, frame);
            image->setScale(0.5f);
        });
    };
    image->runAction(wren::Sequence::create(beat(), next("icon_countdown2.png"), beat(), next("icon_countdown1.png"),
                                            beat(), wren::CallFunc::create([this] { endCountdown(); }), nullptr));
}

// Resets the image to the first number at half size, ready for the next team's countdown, and
// gives input back.
void EmbattleState::endCountdown() {
    if (!root()) return;
    screen::Held hold(this);
    if (Widget* image = widget("Image_Countdown")) {
        loadFrame(image, "icon_countdown3.png");
        image->setScale(0.5f);
        image->setVisible(false);
    }
    GameClient::instance().postUserEvent(kEventSetArmy, 0, 0, 0);
    // The guide keeps the troop list locked even after the countdown.
    if (!FirstGuide::instance()->isRunning()) troops_->setTouchEnabled(true);
    // Clears the choice left by the former team, so that onTouchFlowOk asks for troops of this
    // one.
    troops_->setTroopChosen(false);
    if (effects_) effects_->setState(3);
    GameController& controller = GameController::instance();
    controller.touchEnabled = true;
    controller.moveEnabled = true;
    setWidgetText(tips_, translatedText("TID_TOUCH_AIRSHIP_END"));
    // The route's end hid the hint to lift the finger; this one tells what comes now.
    screen::setVisible(tips_, true);
}

void EmbattleState::onRouteFlown(int32_t drawState) {
    if (!root()) return;
    screen::Held hold(this);
    if (drawState == 2) {
        screen::setVisible(tips_, false);
        if (curTeamButton_) curTeamButton_->setTag(TEAM_TAG_ARRIVED);
        const bool chosen = troops_->isTroopChosen();
        if (chosen && effects_) effects_->setState(2);
        recomputeDropsIdle();
        // The flag comes back only when nothing is still boarding: no guild unit waiting and no
        // drop display unfinished. Otherwise dropsDone shows it later, when the last of them ends.
        if ((guildUsed_ && guildDropped_ < guildTotal_) || !dropsIdle_) {
            hideFlag();
            setFlagOkEnabled(false);
        } else {
            showFlag(true);
            // The flag is shown first because setFlagOkEnabled does nothing on a hidden one. Its
            // OK stays grey until a troop has been chosen.
            setFlagOkEnabled(chosen);
        }
        onCameraChanged(0.0f);
    }
    FirstGuide::instance()->notifyRouteAccepted();
}

// In state 2 the whole team is given up and its button gets its index back, so it can be selected
// again. In state 1 only the line is dropped, and the same team starts drawing anew. The bar is
// refilled in either case, and the guide blocks cancelling altogether.
void EmbattleState::onTouchFlowCancel() {
    if (!root() || FirstGuide::instance()->isRunning()) return;
    troops_->setTouchEnabled(false);
    hideFlag();
    canAddTeam_ = false;
    GameController& controller = GameController::instance();
    RouteController& routes = controller.routeController();
    const int32_t drawState = routes.state();
    if (drawState == 2) {
        routes.resetCurrentRoute();
        showSelectedMark(false, nullptr);
        // The button isn't tagged as drawing here, so the panel's closing also moves it back to
        // its own place; the index is restored after that.
        showTroopPanel(false);
        if (curTeamButton_) curTeamButton_->setTag(curTeamIndex_);
        if (effects_) {
            effects_->setPlaying(false);
            effects_->setState(1);
        }
    } else if (drawState == 1) {
        routes.resetCurrentRoute();
        if (CameraController* camera = controller.cameraController()) camera->setListener(this);
        controller.enableDrawRoute(curTeamIndex_);
        if (curTeamButton_) curTeamButton_->setTag(TEAM_TAG_DRAWING);
    }
    teamBar(curTeamIndex_, 100.0f);
}

// ---- boarding troops ---------------------------------------------------------------------------

bool EmbattleState::onTroopTouched(const TroopEntry* entry, int index, wren::extension::TableViewCell* cell) {
    // Ordinary troops board in a batch shown by a drop display, while guild troops board one by
    // one on a timer. The flag is hidden in both cases, so the team can't be confirmed before
    // boarding ends. False means the tap took nothing.
    if (!entry || !root()) return false;
    screen::Held hold(this);
    if (troops_->isTroopChosen() && effects_) {
        if (flag_ && flag_->isVisible()) {
            effects_->setPlaying(false);
            effects_->setState(4);
        } else {
            effects_->setState(0);
        }
    }
    setFlagOkEnabled(true);
    RouteController& routes = GameController::instance().routeController();
    if (!TroopTableView::isGuildType(entry->type)) {
        hideFlag();
        setFlagOkEnabled(false);
        dropsIdle_ = false;
        // A unit without a housing space in its data counts as taking one place, which also keeps
        // the division in dropCountFor valid.
        int32_t space = 1;
        if (DataCenter* data = GameWorld::instance().dateCenter()) {
            const IDatabaseObject* unit = data->data(entry->type);
            if (record::has(unit, DataKeys::HousingSpace, 0)) space = record::toInt(unit, DataKeys::HousingSpace, 0);
        }
        const int32_t n = dropCountFor(dropSet_, space, entry->count);
        const TroopEntry taken = *entry;
        if (DropArmyDisplay* display = DropArmyDisplay::create(static_cast<int32_t>(taken.type), n, taken.level, kDropMs,
                                                               troops_.get(), this)) {
            // drops_ holds its own reference to each display, given back in clearDrops.
            display->retain();
            drops_.push_back(display);
        }
        troops_->useTroop(index, n, cell);
        droppedCount_ += n;
        return true;
    }
    // The guild's troops can board once only, until onReturnTroopsWithGuild clears the flag.
    if (guildUsed_) return false;
    callScriptWith("TroopMgr.setIsUsedGuildArmy", 1, [](kestrel::ScriptSystem& s) { s.pushBool(true); });
    guildQueue_ = troops_->guildEntries();
    guildUsed_ = true;
    hideFlag();
    setFlagOkEnabled(false);
    guildTotal_ = 0;
    // Negative counts are left out of the sum. The total tells onTimer when the last unit is
    // aboard.
    for (const TroopEntry& e : guildQueue_) guildTotal_ += std::max(0, e.count);
    routes.setGuildTroop(entry->type, static_cast<uint32_t>(entry->level), guildTotal_);
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
        // Any earlier timer of this object is taken off first, so units can't board at double
        // pace.
        time->removeTimer(this);
        time->addTimer(this, kGuildDropMs, true);
        guildTimer_ = true;
    }
    troops_->useTroop(index, 1, cell);
    return true;
}

// Boards one guild unit per tick, from the first entry that has any left. With entries of 3 and 2,
// ticks one to three empty the first, four and five the second, and the sixth finds 5 of 5 aboard
// and closes the boarding. True asks for another tick; each path returning false also clears
// guildTimer_.
bool EmbattleState::onTimer(uint64_t) {
    if (!root()) {
        guildTimer_ = false;
        return false;
    }
    screen::Held hold(this);
    if (guildDropped_ < guildTotal_) {
        auto next = std::find_if(guildQueue_.begin(), guildQueue_.end(), [](const TroopEntry& e) { return e.count > 0; });
        if (next == guildQueue_.end()) return true;
        RouteController& routes = GameController::instance().routeController();
        if (routes.setGuildTroop(next->type, static_cast<uint32_t>(next->level), kGuildUnitTag)) {
            --next->count;
            ++guildDropped_;
            ++droppedCount_;
            return true;
        }
        // A refused unit ends the guild's boarding as done: waiting for the rest would
        // keep the flag away for good.
        guildTotal_ = guildDropped_;
    }
    guildQueue_.clear();
    guildTimer_ = false;
    dropsDone();
    return false;
}

// Reached when the guild's boarding or the last drop display ends. If the route is still being
// flown the flag stays away, and onRouteFlown shows it on arrival. Once every troop of the battle
// has been dropped, the box saying so opens.
void EmbattleState::dropsDone() {
    if (GameController::instance().routeController().isCurrentRouteEnded()) {
        showFlag(true);
        setFlagOkEnabled(true);
    } else {
        hideFlag();
        setFlagOkEnabled(false);
    }
    if (droppedCount_ >= troopTotal_) showAllTroopsBox();
}

// With no drops at all the answer is true, so a team without ordinary troops counts as idle.
bool EmbattleState::recomputeDropsIdle() {
    dropsIdle_ = std::all_of(drops_.begin(), drops_.end(), [](DropArmyDisplay* d) { return d->isDone(); });
    return dropsIdle_;
}

// Several displays may run at once; only the one that leaves none unfinished goes on to dropsDone.
void EmbattleState::onDropArmyFinished() {
    if (!root()) return;
    screen::Held hold(this);
    if (!recomputeDropsIdle()) {
        hideFlag();
        setFlagOkEnabled(false);
        return;
    }
    dropsDone();
}

// Puts the troops back in the list and takes them off droppedCount_, so the test against
// troopTotal_ in dropsDone holds for later teams.
void EmbattleState::onReturnTroops(const std::vector<army_t>& troops) {
    if (!root()) return;
    for (const army_t& a : troops) {
        troops_->addTroop(a.type, static_cast<int32_t>(a.level), static_cast<int32_t>(a.count()));
        droppedCount_ -= static_cast<int32_t>(a.count());
    }
    troops_->refresh();
    GameController::instance().disableDrawRoute();
}

void EmbattleState::onReturnTroopsWithGuild(const std::vector<army_t>& troops) {
    if (!root()) return;
    for (const army_t& a : troops) {
        // Guild units are skipped because they return together below, as one entry in the list,
        // with guildDropped_ taken off the count in one go.
        if (TroopTableView::isGuildType(a.type)) continue;
        troops_->addTroop(a.type, static_cast<int32_t>(a.level), static_cast<int32_t>(a.count()));
        droppedCount_ -= static_cast<int32_t>(a.count());
    }
    droppedCount_ -= guildDropped_;
    guildDropped_ = 0;
    // A guild id of 1, or a failed script call, means the guild isn't known, and the entry gets
    // the unknown type. Otherwise the player's race picks it: 1 for mankind, 2 for orc, anything
    // else 0.
    int32_t guild = 1;
    const bool known = callScriptForInt("GuildManage.getMeGuildId", guild);
    uint32_t type = TroopTableView::kGuildUnknown;
    if (known && guild != 1) {
        const int32_t race = GameWorld::instance().race();
        type = race == 1 ? TroopTableView::kGuildMankind : race == 2 ? TroopTableView::kGuildOrc : 0;
    }
    troops_->addTroop(type, 0, 1);
    // Lets the guild's entry be boarded again.
    guildUsed_ = false;
    troops_->refresh();
    GameController::instance().disableDrawRoute();
}

// ---- more teams, delays ------------------------------------------------------------------------

void EmbattleState::onTouchAddWarTeam() {
    Widget* add = widget("Button_Add_Warteam");
    if (!add) return;
    if (!canAddTeam_) {
        teamTip("TID_AIRSHIP_WAIT", true);
        return;
    }
    if (troops_->allExhausted()) {
        teamTip("TID_YOU_USE_UP_SOLIDER_SPELL", true);
        return;
    }
    // With three ships the first press reveals index 1 and moves the button on to index 2; the
    // second reveals index 2, finds no index 3 and removes the button.
    const int32_t t = add->getTag();
    Widget* team = teamButton(t);
    if (team) {
        team->setVisible(true);
        ++addedCount_;
        if (effects_) {
            effects_->setPlaying(false);
            effects_->moveAddAirshipEffect(team);
            effects_->setState(1);
        }
    }
    // The add button stands where the next team's button will show. Once no team
    // follows it goes: kept in its place it would cover the team just revealed, whose
    // button could then never be touched.
    Widget* following = shipCount_ > 2 && t + 1 < shipCount_ ? teamButton(t + 1) : nullptr;
    if (following) {
        add->setPosition(following->getPosition());
        add->setTag(t + 1);
    } else {
        teamActive(add, false);
    }
    // The next team has to wait until this one is confirmed in onTouchFlowOk.
    canAddTeam_ = false;
}

void EmbattleState::showTroopPanel(bool showPanel) {
    // Showing an open panel again must do nothing, or the swap of positions below would be undone
    // by the second call.
    if (troopPanel_ && troopPanel_->isVisible() && showPanel) return;
    screen::setVisible(troopPanel_, showPanel);
    if (Widget* title = widget("label_DropSet")) {
        const bool titled = dropSet_ >= 2 && showPanel;
        title->setVisible(titled);
        if (titled) {
            setWidgetText(title, screen::format("TID_DROPSET_TITLE", {dropSet_}));
            if (auto* text = dynamic_cast<wren::ui::Text*>(title)) text->enableOutline(wren::Color4B(0, 0, 0, 255), 1);
        }
    }
    if (preparedCount_ > 0) screen::setVisible(delayBar_, !showPanel);
    // While a route is being drawn the buttons stay where they are; only the panel, its title and
    // the delay bar change.
    if (curTeamButton_ && curTeamButton_->getTag() == TEAM_TAG_DRAWING) return;
    if (Widget* add = widget("Button_Add_Warteam")) teamActive(add, preparedCount_ < shipCount_ && !showPanel);
    if (curTeamIndex_ == 0 && preparedCount_ == 0) return;
    // Opening the panel moves the current button to the first place and hides the earlier teams;
    // closing it reverses both. firstTeamX_ holds the other place of the pair: with 100 and 260,
    // opening puts the button at 100 and keeps 260, closing puts it back at 260 and keeps 100.
    const float formerX = curTeamButton_ ? curTeamButton_->getPositionX() : firstTeamX_;
    for (const auto& [button, index] : teamButtons_) {
        if (index < curTeamIndex_) {
            teamActive(button, !showPanel);
        } else if (index == curTeamIndex_) {
            button->setPositionX(firstTeamX_);
        }
    }
    firstTeamX_ = formerX;
}

void EmbattleState::markTeamPrepared(int32_t index) {
    const auto found = delaySliders_.find(static_cast<uint32_t>(index));
    if (found != delaySliders_.end()) teamActive(found->second, true);
    if (Widget* time = widget("time")) {
        setWidgetText(time, formatTimeSpan(0));
        time->setPositionX(0.0f);
    }
    // Only the newest team's delay can still be changed: the knob before it stays visible but
    // takes no more touches.
    if (index > 0) {
        const auto before = delaySliders_.find(static_cast<uint32_t>(index - 1));
        if (before != delaySliders_.end()) before->second->setTouchEnabled(false);
    }
    ++preparedCount_;
}

void EmbattleState::onTouchDelaySlider(Widget* knob, int32_t phase, float beganX, float touchX) {
    if (!knob || !root() || FirstGuide::instance()->isRunning()) return;
    Widget* loading = screen::find(widget("Slider_team_bg"), "Image_loading");
    const float width = loading ? loading->getContentSize().width : 0.0f;
    if (phase == static_cast<int32_t>(TouchType::BEGAN)) {
        // Dragging is measured from where the knob stood, so it doesn't jump to the finger when
        // first touched.
        dragStartX_ = knob->getPositionX();
        return;
    }
    float x = knob->getPositionX();
    if (phase == static_cast<int32_t>(TouchType::MOVED)) {
        // Keeps the knob on the bar. The inner max gives the clamp a valid range even if the width
        // were negative.
        x = std::clamp(dragStartX_ + (touchX - beganX), 0.0f, std::max(0.0f, width));
        knob->setPositionX(x);
        if (Widget* time = widget("time")) time->setPositionX(x);
    }
    // A bar without width holds every knob at 0 s.
    const int32_t seconds = width > 0.0f ? static_cast<int32_t>(x / width * kDelayBarSeconds) : 0;
    setWidgetText(widget("time"), formatTimeSpan(seconds));
    // The knob's own team: the current one may be a later team being drawn.
    GameController::instance().routeController().setLaunchDelay(knob->getTag(), static_cast<uint32_t>(seconds) * 1000u);
}

// ---- small things --------------------------------------------------------------------------------

void EmbattleState::showFlag(bool on) {
    if (!flag_) return;
    teamActive(flag_, on);
    if (!on) return;
    // The camera's glide runs on the tips node.
    Tips::instance()->stopActionByTag(CameraController::kMoveTag);
}

void EmbattleState::hideFlag() { showFlag(false); }

// Works on a visible flag only, so call showFlag(true) before it.
void EmbattleState::setFlagOkEnabled(bool on) {
    if (!flag_ || !flag_->isVisible()) return;
    Widget* ok = screen::child(flag_, "Button_flag_ok");
    if (!ok) return;
    if (on) {
        normalWidget(ok);
    } else {
        grayWidget(ok);
    }
}

void EmbattleState::showSelectedMark(bool on, Widget* button) {
    if (!selectedMark_) return;
    if (!on || !button) {
        selectedMark_->setVisible(false);
        return;
    }
    selectedMark_->setVisible(true);
    if (selectedMark_->getParent() != button) {
        // Removing the mark drops its parent's reference; it is held here so that it lives until
        // the new button takes it.
        screen::Held keep(selectedMark_);
        selectedMark_->removeFromParent();
        button->addChild(selectedMark_, kMarkZOrder);
    }
    const wren::Size size = button->getContentSize();
    // Centred on the button and raised a little: on a button of 80 by 60 it sits at 40, 37.
    selectedMark_->setPosition(wren::Vec2(size.width * 0.5f, size.height * 0.5f + kMarkLift));
}

// Does nothing when no guild boarding is running, so it may be called at any time.
void EmbattleState::stopGuildTimer() {
    if (!guildTimer_) return;
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
    guildTimer_ = false;
}

void EmbattleState::clearDrops() {
    for (DropArmyDisplay* display : drops_) {
        // The listener is cleared before the release, since a display still referenced elsewhere
        // could otherwise report its end to this screen.
        display->setListener(nullptr);
        display->release();
    }
    drops_.clear();
}
