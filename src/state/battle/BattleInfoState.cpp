/*
 * Runs the side panel that logs battles, lost wars and trophies. Opening it finds the widgets,
 * registers the listeners and the timer, and asks the scripts for the list. They answer through
 * the visitor calls, the info first, which clones a cell, then the result, which fills that cell
 * through currentCell_. Taps go back to the scripts, whose replies arrive as user events that
 * refresh, empty or leave the log. The panel's state lives in the list's tag, and an entry's kind
 * and id in the tags of its widgets, so they go with the layout.
 */
#include "src/state/battle/BattleInfoState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/app/UserEventCodes.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/FightModel.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/state/shell/WaittingState.h"
#include "src/ui/CheckedFormat.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/KeyBackController.h"
#include "src/ui/RefHold.h"
#include "src/ui/Tips.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/GameWorld.h"
#include "src/world/visuals/TextureController.h"
#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using LogTouch = wren::ui::Widget::TouchEventType;

// openState gives the three of them one tap handler, so the panel toggles from whichever is
// tapped.
const char* const kLogTabs[] = {"Button_trophies", "label_lock", "bg_new"};
// Hidden when the log opens. onReceiveTrophiesInfo clones one and shows the clone, so the
// templates themselves must stay in the layout.
const char* const kLogTemplates[] = {"cell_trophies", "cell_battle", "cell_war_lose"};

// Whole seconds of a span in milliseconds, cut toward zero; the scripts' times are
// numbers of any size, so the seconds stop at the ends of an int (NaN is 0).
int32_t logSeconds(double milliseconds) {
    // 1999 ms gives 1 and -1999 ms gives -1.
    const double seconds = std::trunc(milliseconds / 1000.0);
    // NaN is unequal to itself. It has to leave here, as the clamp's comparisons would let it
    // through to a cast that is undefined for it.
    if (!(seconds == seconds)) return 0;
    return static_cast<int32_t>(std::clamp(seconds, double(INT32_MIN), double(INT32_MAX)));
}

float logWindowWidth() { return wren::Director::getInstance()->getWinSize().width; }

// A null parent gives null, so lookups can be nested, as for the badge and its number, without a
// check in between.
wren::ui::Widget* logChild(wren::ui::Widget* parent, const char* name) {
    return parent ? parent->getChildWidgetByName(name) : nullptr;
}

// In milliseconds, the unit logSeconds takes.
double serverClock() { return GameClient::instance().getTime(); }

}  // namespace

BattleInfoState::~BattleInfoState() {
    // Let go at the application's shutdown without a leave.
    if (BattleCenter* battle = GameWorld::instance().battleCenter()) battle->removeDefenseStateListener(this);
    // At shutdown the engine may be gone already, so its listener and timer are touched only while
    // it exists.
    if (kestrel::Kestrel::isCreated()) {
        kestrel::Kestrel::removeUserEventListener(this);
        if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
    }
}

wren::ui::Widget* BattleInfoState::widget(const char* name) const {
    return root() ? wren::ui::findWidgetByName(root(), name) : nullptr;
}

// The list's tag is the one place the state is kept: without a list it reads as unplaced, and
// setPanelState does nothing.
int32_t BattleInfoState::panelState() const { return list_ ? list_->getTag() : kPanelUnplaced; }

void BattleInfoState::setPanelState(int32_t state) {
    if (list_) list_->setTag(state);
}

// ---- entering and leaving ------------------------------------------------------------

bool BattleInfoState::openState(State_Action action) {
    // The scripts asked at the end may close this screen. The hold keeps the object alive until
    // the return, which reports whether it is still open.
    RefHold hold(this);
    if (!BaseAppState::openState(action)) return false;
    currentCell_ = nullptr;
    pendingCell_ = nullptr;
    countdowns_.clear();
    for (const char* name : kLogTabs) {
        if (wren::ui::Widget* tab = widget(name)) {
            tab->addTouchEventListener([this](wren::Ref* sender, LogTouch type) { onPanelButtonTouched(sender, type); });
        }
    }
    panel_ = widget("Trophies");
    list_ = dynamic_cast<wren::ui::ListView*>(logChild(panel_, "list"));
    if (list_) {
        // Items already in the list would be counted as entries by refreshPanel and the badge.
        list_->removeAllItems();
        list_->setTag(kPanelUnplaced);
    }
    for (const char* name : kLogTemplates) {
        if (wren::ui::Widget* cell = logChild(panel_, name)) cell->setVisible(false);
    }
    refreshTexts();
    // The list is empty and unplaced here, so this parks the panel past the right edge with its
    // badge hidden until a refresh finds entries.
    refreshPanel();
    // Registered before the scripts are asked, so that an event raised during refreshList already
    // reaches this screen.
    kestrel::Kestrel::addUserEventListener(this);
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->addTimer(this, kTimerMs, true);
    if (BattleCenter* battle = GameWorld::instance().battleCenter()) battle->addDefenseStateListener(this);
    TrophiesVisitor::reset();
    TrophiesVisitor::refreshList();
    return isActive();
}

void BattleInfoState::refreshTexts() {
    if (!root()) return;
    // Looked up inside the panel when there is one, otherwise in the whole layout.
    setWidgetText(panel_ ? wren::ui::findWidgetByName(panel_, "label_lock") : widget("label_lock"),
                  translatedText("TID_HOME_MENU_FIGHT_RESULT"));
    setWidgetText(widget("accept"), translatedText("TID_HOME_BTN_GET"));
}

void BattleInfoState::closeState(State_Action action) {
    // The sources of callbacks are cut off before the base class closes, so that no tick or event
    // reaches widgets that are on their way out.
    if (BattleCenter* battle = GameWorld::instance().battleCenter()) battle->removeDefenseStateListener(this);
    kestrel::Kestrel::removeUserEventListener(this);
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
    BaseAppState::closeState(action);
    // The cells go with the layout.
    countdowns_.clear();
    currentCell_ = nullptr;
    pendingCell_ = nullptr;
    // Later calls test these two: with them null, refreshPanel, setPanelHidden and the visitor's
    // info call return at once.
    panel_ = nullptr;
    list_ = nullptr;
}

// ---- the panel ---------------------------------------------------------------------------

void BattleInfoState::refreshPanel() {
    if (!panel_ || !list_ || !widget("Button_trophies")) return;
    // A slide still running would pull the panel away from the place chosen below.
    panel_->stopAllActions();
    const size_t cells = list_->getItems().size();
    const int32_t state = panelState();
    const float window = logWindowWidth();
    const float width = panel_->getContentSize().width;
    const float y = panel_->getPositionY();
    wren::ui::Widget* badge = logChild(panel_, "bg_new");
    // A collapsed panel takes this branch even without cells, its badge then showing 0. An
    // unplaced or expanded one without cells is parked by the next branch.
    if (state == kPanelCollapsed || (state == kPanelUnplaced && cells >= 1)) {
        // In a window 1000 wide, a panel 300 wide goes to x 1150 when collapsed and 850 when
        // expanded. If it is anchored at its middle, that puts its left side, or its right side,
        // on the window's edge.
        panel_->runAction(wren::EaseExponentialOut::create(
            wren::MoveTo::create(kSlideSeconds, wren::Vec2(window + 0.5f * width, y))));
        if (badge) {
            badge->setVisible(true);
            setWidgetText(logChild(badge, "new_num"), std::to_string(cells));
        }
        setPanelState(kPanelCollapsed);
    } else if (cells == 0) {
        if (badge) badge->setVisible(false);
        // Placed without a slide, a full width and the margin out: 1000 + 300 + 50 = 1350 for the
        // same panel.
        panel_->setPositionX(window + width + kEmptyMargin);
    } else if (state == kPanelExpanded) {
        panel_->runAction(wren::EaseExponentialOut::create(
            wren::MoveTo::create(kSlideSeconds, wren::Vec2(window - 0.5f * width, y))));
    }
}

void BattleInfoState::onPanelButtonTouched(wren::Ref*, LogTouch type) {
    if (type != LogTouch::ENDED || !list_) return;
    RefHold hold(this);
    // The touched button is part of the layout, which the scripts may close during refreshList.
    // Screen and layout both have to outlast this handler.
    RefHold holdLayout(root());
    if (panelState() == kPanelExpanded) {
        setPanelState(kPanelCollapsed);
    } else if (panelState() == kPanelCollapsed) {
        // The list is asked for again on opening, not on collapsing. An unplaced panel keeps its
        // state, and the tap just places it again.
        TrophiesVisitor::reset();
        TrophiesVisitor::refreshList();
        // Set after the request, so a refresh answered during it still finds the panel collapsed.
        // If the scripts closed the screen meanwhile, list_ is null and neither this nor
        // refreshPanel does anything.
        setPanelState(kPanelExpanded);
    }
    refreshPanel();
}

void BattleInfoState::setPanelHidden(bool hide) {
    if (!panel_ || !isActive()) return;
    panel_->stopAllActions();
    if (hide) {
        // The tab and the badge have to clear the edge as well. With a window of 1000, a panel of
        // 300, a tab of 40 and a badge of 20, x is 1210, which is 60 further out than the
        // collapsed place.
        const float tab = widget("Button_trophies") ? widget("Button_trophies")->getContentSize().width : 0.0f;
        wren::ui::Widget* badge = logChild(panel_, "bg_new");
        const float badgeWidth = badge ? badge->getContentSize().width : 0.0f;
        const float x = logWindowWidth() + 0.5f * panel_->getContentSize().width + tab + badgeWidth;
        panel_->runAction(wren::EaseExponentialOut::create(
            wren::MoveTo::create(kSlideSeconds, wren::Vec2(x, panel_->getPositionY()))));
        setPanelState(kPanelCollapsed);
    } else {
        // A panel with cells comes back collapsed even if it was expanded before. An empty one is
        // marked unplaced, so that refreshPanel parks it instead of sliding it in with a badge of
        // 0.
        setPanelState(list_ && !list_->getItems().empty() ? kPanelCollapsed : kPanelUnplaced);
        refreshPanel();
    }
}

void BattleInfoState::updateTrophiesViewNum() {
    wren::ui::Widget* badge = logChild(panel_, "bg_new");
    if (!badge) return;
    // Copied for the callback, which then needs nothing from this screen.
    wren::ui::ListView* list = list_;
    // The number is read once the badge has faded out, so cells added or removed during the fade
    // are counted.
    badge->runAction(wren::Sequence::create(
        wren::FadeOut::create(kBadgeFadeSeconds), wren::CallFuncN::create([list](wren::Node* node) {
            // The list lives as long as the badge beside it.
            setWidgetText(logChild(static_cast<wren::ui::Widget*>(node), "new_num"),
                          std::to_string(list ? list->getItems().size() : 0));
        }),
        wren::FadeIn::create(kBadgeFadeSeconds), nullptr));
}

// The countdowns point at labels inside the cells, so they must go together with the items, or the
// next tick would write to labels that are gone.
void BattleInfoState::clearList() {
    if (list_) list_->removeAllItems();
    countdowns_.clear();
    currentCell_ = nullptr;
    pendingCell_ = nullptr;
}

// ---- cells ---------------------------------------------------------------------------------

void BattleInfoState::onReceiveTrophiesInfo(int32_t kind, int32_t, const char* name, int32_t noGuild,
                                            const char* guildName, int32_t guildIcon, double timeMs) {
    if (!isActive() || !list_) return;
    // Kinds 5 and up are trophies and 4 is the lost war. Everything else, negative kinds included,
    // takes the battle template.
    const char* templateName = kind >= kKindTrophy   ? "cell_trophies"
                               : kind == kKindWarLost ? "cell_war_lose"
                                                      : "cell_battle";
    wren::ui::Widget* model = widget(templateName);
    wren::ui::Widget* cell = model ? model->clone() : nullptr;
    if (!cell) return;
    // Renamed so that the next search for the template by its name cannot land on a clone.
    cell->setName("cloneCell");
    // The next result call fills this cell, so an entry's result must come before the info of the
    // entry after it.
    currentCell_ = cell;
    if (kind == kKindWarLost) {
        setWidgetText(wren::ui::findWidgetByName(cell, "label_trophies"), translatedText("TID_WAR_LOSE"));
    }
    const bool battle = kind >= 0 && kind <= kLastBattleKind;
    // For a battle timeMs is a span still to run. For a trophy it is a moment on the server's
    // clock, subtracted from now further down.
    if (battle && timeMs > 0.0) {
        const int32_t seconds = logSeconds(timeMs);
        countdowns_.push_back({serverClock(), seconds, seconds, logChild(cell, "time"), logChild(cell, "label_trophies"),
                               kind});
    } else if (battle) {
        // Without time left the battle is already running: it gets a fixed text and no countdown.
        const std::string running = translatedText("TID_BATTLEING");
        setWidgetText(logChild(cell, "label_trophies"), running);
        setWidgetText(logChild(cell, "time"), running);
    }
    cell->setVisible(true);
    // The kind travels in the cell's tag, where the result call and onAcceptTouched read it back.
    cell->setTag(kind);
    setWidgetText(logChild(cell, "name"), name ? name : "");
    // A player without a guild shows no guild line (the template may have shown one).
    if (wren::ui::Widget* guild = logChild(cell, "guild_name")) {
        setWidgetText(guild, noGuild == 1 || !guildName ? "" : guildName);
        guild->setVisible(noGuild != 1);
    }
    if (kind >= kKindTrophy) {
        // A trophy stamped 90,000 ms before the server's clock is shown as 90 seconds ago,
        // formatted by formatTimeSpan.
        const std::string since = formatTimeSpan(logSeconds(serverClock() - timeMs));
        setWidgetText(logChild(cell, "time"), formatChecked(translatedText("TID_TIME_FRONT"), {since}));
    }
    // The cell is held while the scripts name the guild's icon: they may close the log.
    RefHold hold(this);
    RefHold holdCell(cell);
    if (wren::ui::Widget* icon = logChild(cell, "icon_guild")) {
        if (noGuild == 1) {
            icon->setVisible(false);
        } else if (auto* image = dynamic_cast<wren::ui::ImageView*>(icon)) {
            const std::string frame = TextureController::instance()->getGuildIcon(guildIcon);
            if (!frame.empty()) image->loadTexture(frame, wren::ui::Widget::TextureResType::PLIST);
        }
    }
    // Null when the scripts closed the log during the icon lookup. The cell has no list to join
    // then, and must not be left as the current one.
    if (!list_) {
        currentCell_ = nullptr;
        return;
    }
    list_->pushBackItem(cell);
    // Shown at once; an entry listed with less than a second left shows 0 and goes at
    // the next tick. Asking again here, in the middle of the scripts' listing, would
    // list it again at once, for ever.
    if (battle && timeMs > 0.0) tickCountdowns(false);
}

void BattleInfoState::onReceiveTrophiesResult(int32_t crystal, int32_t magicWater, int32_t ring, int32_t stars,
                                              int32_t percent, int32_t entryId) {
    if (!isActive() || !currentCell_) return;
    wren::ui::Widget* cell = currentCell_;
    for (const auto& [name, amount] : {std::pair{"crystal", crystal}, std::pair{"magicspring", magicWater}}) {
        if (wren::ui::Widget* label = logChild(cell, name)) {
            setWidgetText(label, std::to_string(amount));
            label->setTag(amount);
        }
    }
    const int32_t kind = cell->getTag();
    wren::ui::Widget* accept = logChild(cell, "accept");
    if (kind >= kKindTrophy) {
        // An int32_t takes at most 11 characters with its sign, so the buffer also has room for
        // the plus or percent mark and the end.
        char text[32];
        std::snprintf(text, sizeof text, "%d%%", percent);
        setWidgetText(logChild(cell, "percent"), text);
        // 12 is shown as +12, 0 as 0 and -3 as -3.
        std::snprintf(text, sizeof text, ring >= 1 ? "+%d" : "%d", ring);
        setWidgetText(logChild(cell, "ring"), text);
        setWidgetText(logChild(cell, "BitmapLabel_starts"), starMaskText(stars));
    }
    // The entry id goes into the percent label's tag because the cell's own tag already holds the
    // kind. onTrophyTouched reads it from there.
    if (kind >= kKindTrophy) {
        // The cell itself replays its battle; its accept button stays the collect.
        if (wren::ui::Widget* percentLabel = logChild(cell, "percent")) percentLabel->setTag(entryId);
        cell->setTouchEnabled(true);
        cell->addTouchEventListener([this](wren::Ref* sender, LogTouch type) { onTrophyTouched(sender, type); });
    }
    // Cells of a battle get no handler here. For the other kinds the button's tag carries the
    // entry id to onAcceptTouched.
    if ((kind >= kKindTrophy || kind == kKindWarLost) && accept) {
        setWidgetText(accept, translatedText(kind == kKindWarLost ? "TID_ACHIEVEMENT_ACCEPT" : "TID_HOME_BTN_GET"));
        accept->setTag(entryId);
        accept->addTouchEventListener([this](wren::Ref* sender, LogTouch type) { onAcceptTouched(sender, type); });
    }
}

void BattleInfoState::onAcceptTouched(wren::Ref* sender, LogTouch type) {
    if (type != LogTouch::ENDED) return;
    auto* button = dynamic_cast<wren::ui::Widget*>(sender);
    // The kind is read from the parent's tag, so the accept button must sit directly under its
    // cell.
    auto* cell = button ? dynamic_cast<wren::ui::Widget*>(button->getParent()) : nullptr;
    if (!cell) return;
    // The scripts and the curtain called below may close this screen.
    RefHold hold(this);
    RefHold holdCell(cell);
    BattleCenter* battle = GameWorld::instance().battleCenter();
    // While a defence is awaited the tap brings up a tip and goes no further. onTrophyTouched
    // keeps the same rule.
    if (battle && battle->isWaitDefense()) {
        Tips::instance()->addTips(translatedText("TID_FIGHT").c_str(), true);
        return;
    }
    const int32_t kind = cell->getTag();
    const int32_t entry = button->getTag();
    if (kind >= kKindTrophy) {
        // What lies in the remains waits, with a word, while the stores cannot hold it.
        bool fits = true;
        // Collecting stops only if the call went through and the answer was false. If
        // callScriptWith itself returns false, fits does not matter and collecting goes on.
        if (callScriptWith(
                "Trophies.canCollect", 1, 1, [entry](kestrel::ScriptSystem& s) { s.pushInt(entry); },
                [&fits](kestrel::ScriptSystem& s) { fits = s.popBool(); }) &&
            !fits) {
            return;
        }
        if (battle) battle->setDeployedState(false);
        // Stored before the curtain is shown, because requestRemains is called from there without
        // an argument that could carry the id.
        TrophiesVisitor::setWarId(entry);
        WaittingState::instance()->show(kRemainsCurtain, this, WR_CALLFUNC_SELECTOR(BattleInfoState::requestRemains));
    } else if (kind == kKindWarLost) {
        // Set before the call, since the acceptance event may arrive while the scripts are still
        // running. onUserEvent removes exactly this cell.
        pendingCell_ = cell;
        callScriptWith("Trophies.AcceptResouce", 1, [entry](kestrel::ScriptSystem& s) { s.pushInt(entry); });
    }
}

void BattleInfoState::requestRemains() { TrophiesVisitor::getRemainsInfo(); }

void BattleInfoState::onTrophyTouched(wren::Ref* sender, LogTouch type) {
    if (type != LogTouch::ENDED) return;
    auto* cell = dynamic_cast<wren::ui::Widget*>(sender);
    // Cells without a percent label carry no replay id, so a tap on them does nothing.
    wren::ui::Widget* entry = cell ? logChild(cell, "percent") : nullptr;
    if (!entry) return;
    RefHold hold(this);
    BattleCenter* battle = GameWorld::instance().battleCenter();
    if (battle && battle->isWaitDefense()) {
        Tips::instance()->addTips(translatedText("TID_FIGHT").c_str(), true);
        return;
    }
    const int32_t id = entry->getTag();
    // The answer comes later as USER_EVT_VIDEO_PREPARE_OK, on which onUserEvent shows the curtain
    // that leads to replayStart.
    callScriptWith("Trophies.replay", 1, [id](kestrel::ScriptSystem& s) { s.pushInt(id); });
}

void BattleInfoState::replayStart() {
    RefHold hold(this);
    bool runs = false;
    // Both are needed: the call has to go through and the scripts have to answer that a video
    // runs.
    if (callScriptForBool("MailMgr.replayVideo", runs) && runs) return;
    // No video to play: back home, and the curtain opens there.
    GameController& controller = GameController::instance();
    // The steps keep an order: the scene is left, the mode reset and the home rebuilt while the
    // curtain still covers the screen. The curtain opens last, after the change of state.
    controller.leaveScene();
    controller.setGameMode(0);
    callScriptFunction("LuaEntry.buildHomeload");
    callScriptFunction("TroopMgr.restoreSoliders");
    if (owner()) owner()->translateState("HomeState", true);
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
        time->addTimer(&FightModel::instance(), kFightTickMs, true);
    }
    WaittingState* curtain = WaittingState::instance();
    curtain->notifyLoaded();
    curtain->runWeaponAction(WaittingState::kOpening);
}

// ---- events and the countdowns -------------------------------------------------------------

bool BattleInfoState::onUserEvent(kestrel::XEvent* event) {
    if (!event || event->m_type != kestrel::EVT_USER) return false;
    const kestrel::EventUser& user = event->m_data.m_user;
    RefHold hold(this);
    if (user.m_u0 == kEventAccepted) {
        Tips::instance()->addTips(translatedText("TID_ACCEPT_RESOUCE_SUCCESS").c_str(), false);
        // Only the cell whose acceptance was asked for goes; the results of a later
        // cell went to that one.
        if (wren::ui::Widget* cell = pendingCell_) {
            pendingCell_ = nullptr;
            // The cell is about to go. Left here, the pointer would send a later result to a
            // removed widget.
            if (currentCell_ == cell) currentCell_ = nullptr;
            // Only lost wars become pending, and they have no countdown, so countdowns_ needs no
            // change.
            if (list_) list_->removeItem(list_->getIndex(cell));
            // Unplaced lets refreshPanel decide by what is left: with two cells remaining the
            // panel collapses with a badge of 2, with none it is parked and the badge hidden.
            setPanelState(kPanelUnplaced);
            updateTrophiesViewNum();
            refreshPanel();
        }
        // The other screens hear of it too.
        return false;
    }
    if (user.m_u0 == USER_EVT_VIDEO_PREPARE_OK) {
        // Only the replay this log asked for.
        if (user.m_u1 != kReplaySource) return false;
        WaittingState::instance()->show(kReplayCurtain, this, WR_CALLFUNC_SELECTOR(BattleInfoState::replayStart));
        return true;
    }
    if (user.m_u0 != kEventRefresh) return false;
    switch (user.m_u1) {
    // Opens the curtain again and leaves the list as it is.
    case -1: {
        WaittingState* curtain = WaittingState::instance();
        curtain->notifyLoaded();
        curtain->runWeaponAction(WaittingState::kOpening);
        break;
    }
    // The third word is the number for the badge. At 0 the log is emptied too, while other numbers
    // leave the cells alone.
    case 0:
        if (panel_) setWidgetText(logChild(logChild(panel_, "bg_new"), "new_num"), std::to_string(user.m_u2));
        if (user.m_u2 == 0) {
            clearList();
            refreshPanel();
        }
        break;
    // The old cells go first, as visitTrophies is handed this screen to list the entries on. The
    // panel is placed after that, when the cells can be counted.
    case 1:
        clearList();
        if (isActive()) TrophiesVisitor::visitTrophies(this);
        refreshPanel();
        break;
    // Leaves for the remains screen. The log is emptied and marked unplaced before the state
    // changes.
    case 2:
        KeyBackController::instance()->popToBottom();
        clearList();
        setPanelState(kPanelUnplaced);
        if (owner()) owner()->translateState("PickRemainsState", true);
        break;
    default: break;
    }
    return true;
}

bool BattleInfoState::onTimer(uint64_t) {
    // An ended countdown calls the scripts, which may close this screen in the middle of the tick.
    RefHold hold(this);
    tickCountdowns(true);
    return true;
}

void BattleInfoState::tickCountdowns(bool endsGo) {
    const double now = serverClock();
    for (auto entry = countdowns_.begin(); entry != countdowns_.end(); ++entry) {
        // At or below 0, since a late tick can jump past 0.
        if (entry->remaining <= 0 && endsGo) {
            // Shown at 0 for a tick, the battle goes and the scripts are asked again.
            countdowns_.erase(entry);
            TrophiesVisitor::reset();
            TrophiesVisitor::refreshList();
            // The loop cannot go on: the erase invalidated its iterator, and the scripts may have
            // rebuilt countdowns_. Further ended entries wait for the next ticks.
            return;
        }
        // Worked out from the fixed start and total rather than counted down, so late ticks add no
        // drift. With a total of 10 s, a start of 5000 and a clock of 8500, 6500 ms are left,
        // shown as 6.
        entry->remaining = logSeconds((double(entry->total) * 1000.0) - (now - entry->start));
        setWidgetText(entry->timeText, formatTimeSpan(entry->remaining));
        // Kinds 2 and 3 keep the label their template came with.
        if (entry->kind == 1) {
            setWidgetText(entry->labelText, translatedText("TID_GO_BATTLEING_DELAY"));
        } else if (entry->kind == 0) {
            setWidgetText(entry->labelText, translatedText("TID_GO_BATTLEING"));
        }
    }
}

// Asks without the reset that precedes the other requests in this screen.
void BattleInfoState::onMinute() { TrophiesVisitor::refreshList(); }
