// The world map's town dialog: the tapped town read from the scripts, the message box
// of a town under attack, the nine layouts of the dialog and the pass that puts each
// value behind its caption.
#include <cstdio>

#include "Kestrel/src/common/HashString.h"
#include "src/app/GameClient.h"
#include "src/script/ScriptCall.h"
#include "src/state/shell/XMessageBox.h"
#include "src/state/worldmap/BigMapState.h"
#include "src/ui/CheckedFormat.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/GameWorld.h"
#include "src/world/sound/SoundController.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetLookup.h"

namespace {

// The scripts call in here when a town is tapped, and the dialog's text, colours, buttons and
// positions are worked out from the record they hand over. initTipDialog is the entry: it reads
// the record into clickedTown_, puts the shared widgets back to a base state with resetTipDialog,
// lets one fill method write the texts for the town's kind, and ends with layoutTipDialog. That
// order matters, because the fills rely on what the reset hid and the layout measures texts the
// fills have set. The hoard and production figures travel apart from the record, through
// onReceiveResTownInfo, and must be in before a resource town is filled.
const wren::Color3B kBlack(0, 0, 0);
const wren::Color3B kBlue(0, 0, 255);
const wren::Color3B kGreen(0, 128, 0);

// Takes a null widget, so a lookup by name can be passed straight in and a layout lacking that
// widget just shows less.
void shown(wren::ui::Widget* widget, const std::string& text) {
    if (!widget) return;
    setWidgetText(widget, text);
    widget->setVisible(true);
}

void hidden(wren::ui::Widget* widget) { screen::setVisible(widget, false); }

void coloured(wren::ui::Widget* widget, const wren::Color3B& colour) {
    if (widget) widget->setColor(colour);
}

void playTownSound(const char* name) {
    SoundController::instance()->play(SoundController::kBigMap, 0, kestrel::HashString(name).id(), false);
}

}  // namespace

// A key that is present but holds an invalid value counts as absent. Callers ask this first where
// the 0 that townInt gives for a missing key would pass for a real id.
bool BigMapState::has(const char* key) const {
    const auto it = clickedTown_.find(key);
    return it != clickedTown_.end() && it->second.valid();
}

int32_t BigMapState::townInt(const char* key) const {
    const auto it = clickedTown_.find(key);
    return it == clickedTown_.end() ? 0 : it->second.asInt();
}

// Stores the figures without redrawing anything. fillResourceTown reads them later, so figures
// that arrive after it stay unseen until the dialog is filled again.
void BigMapState::onReceiveResTownInfo(int32_t hoarded, int32_t production, int32_t bonus) {
    resTownHoarded_ = hoarded;
    resTownProduction_ = production;
    resTownBonus_ = bonus;
}

// With `explore` set the dialog offers an area to unlock, and `own` no longer has a say. Otherwise
// `own` picks between the two fills of the town's kind.
void BigMapState::initTipDialog(bool explore, bool own) {
    // A script that kept the screen after it closed finds nothing to fill.
    if (!tipDialog_) return;
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (scripts.getFunction("BigMapMgr.getCurClickNode")) {
        scripts.call(0, 1);
        // Only the keys the record has, each with a fitting kind; anything but a table shows nothing.
        if (!scripts.popTable(clickedTown_)) return;
    }
    // Tested again because the script call above can close the screen, which clears the pointer.
    if (!tipDialog_) return;
    // A "sat" of 3 or less ends in the message box, while 4 or a record without "sat" goes on to
    // the dialog. Exploring skips this test. The return stands outside the box's own test, so the
    // dialog stays unfilled even when there is no box to show.
    if (has("sat") && townInt("sat") <= 3 && !explore) {
        if (XMessageBox* box = XMessageBox::instance()) {
            box->show(XMessageBox::kOk, "", translatedText(own ? "TID_CITY_ATTACKING" : "TID_BE_ATTACKING"), nullptr,
                      nullptr);
        }
        return;
    }
    tipDialog_->setVisible(true);
    if (explore) {
        // Passing true gives the area offer the own town's background and hides the watch, attack
        // and change buttons, whoever holds the town.
        resetTipDialog(true);
        setWidgetText(dialogWidget("title"), translatedText("TID_EXPLORE"));
        for (const char* name : {"Content1", "say1", "Content2", "say2", "Content3", "say3"}) hidden(dialogWidget(name));
        wren::ui::Widget* fix = dialogWidget("Content_fix");
        // Without both ids no price is asked, and the line stays hidden as the reset left it.
        if (fix && has("aid") && has("pid")) {
            int32_t cost = 0;
            callScriptWith(
                "BigMapMgr.getUnLockAreaCost", 2, 1,
                [this](kestrel::ScriptSystem& s) {
                    s.pushInt(townInt("aid"));
                    s.pushInt(townInt("pid"));
                },
                [&](kestrel::ScriptSystem& s) { cost = s.popInt(); });
            shown(fix, formatChecked(translatedText("TID_DETERMINE_SPEND"), {cost}));
        }
        hidden(dialogWidget("img_crystal"));
        hidden(dialogWidget("img_spring"));
        // The reset hid this button, so it has to be shown after that call.
        if (unlockButton_) {
            unlockButton_->setTouchEnabled(true);
            unlockButton_->setVisible(true);
        }
    } else {
        resetTipDialog(own);
        // A missing "tp" counts as 0 and lands in the default case, where no fill runs. Kinds 3
        // and 4 share one fill, which reads "tp" again to tell them apart.
        switch (has("tp") ? townInt("tp") : 0) {
        case 2:
            playTownSound("smallcity");
            if (own) {
                fillOwnVillage();
            } else {
                fillEnemyVillage();
            }
            break;
        case 1:
            playTownSound("bigcity");
            if (own) {
                fillOwnBigTown();
            } else {
                fillEnemyBigTown();
            }
            break;
        case 3:
        case 4:
            if (has("aid") && has("pid")) {
                callScriptWith("BigMapMgr.getResourceNum", 2, [this](kestrel::ScriptSystem& s) {
                    s.pushInt(townInt("aid"));
                    s.pushInt(townInt("pid"));
                });
            }
            // The scripts may have closed the screen in that call.
            if (!tipDialog_) return;
            playTownSound(townInt("tp") == 4 ? "MagicSpringdian" : "Crystaldian");
            fillResourceTown(own);
            break;
        default: break;
        }
    }
    // Runs last for both branches, since the positions depend on the widths of the texts just set.
    layoutTipDialog();
}

// Undoes what an earlier town left on the shared widgets: fillOwnVillage turns Content_fix green,
// fillResourceTown can turn Content4 green, and fillEnemyVillage switches off touch on the change
// button. Enter and unlock start hidden, and the branch that needs one of them shows it
// afterwards.
void BigMapState::resetTipDialog(bool own) {
    if (!tipDialog_) return;
    screen::setVisible(wren::ui::findWidgetByName(tipDialog_, "BgDialog"), !own);
    screen::setVisible(dialogWidget("BgDialog1"), own);
    wren::ui::Widget* fix = dialogWidget("Content_fix");
    coloured(fix, kBlack);
    hidden(fix);
    wren::ui::Widget* fourth = dialogWidget("Content4");
    coloured(fourth, kBlue);
    hidden(fourth);
    hidden(dialogWidget("say1_EX"));
    for (wren::ui::Widget* button : {watchButton_, attackButton_, changeButton_}) screen::setVisible(button, !own);
    if (changeButton_) changeButton_->setTouchEnabled(true);
    hidden(enterButton_);
    hidden(unlockButton_);
}

// The suffix follows the player's race alone: "aid" 5 gives TID_BIG_CITY_5_ORC for race 1 and
// TID_BIG_CITY_5 for another race.
std::string BigMapState::areaName() const {
    char id[48];
    std::snprintf(id, sizeof id, "TID_BIG_CITY_%d%s", townInt("aid"), GameWorld::instance().race() == 1 ? "_ORC" : "");
    return translatedText(id);
}

std::string BigMapState::bigTownTitle(bool own) const {
    const int32_t area = townInt("aid");
    char id[48];
    // In area 13 the suffix is used when exactly one of the two holds: the town is the player's,
    // or the player's race is 1. So race 1 reads the plain text for an own town and the _ORC text
    // for an enemy one, and another race gets the reverse. Other areas have the plain text for
    // both sides.
    if (area == 13 && own != (GameWorld::instance().race() == 1)) {
        std::snprintf(id, sizeof id, "TID_BIG_CITY_%d_ORC", area);
    } else {
        std::snprintf(id, sizeof id, "TID_BIG_CITY_%d", area);
    }
    return translatedText(id);
}

std::string BigMapState::villageTitle(bool own) const {
    // Area 1 has a fixed title. In the other areas the big town's title is set into the text, so
    // the rule for area 13 carries over to villages and, in the next method, to resource towns.
    if (townInt("aid") == 1) return translatedText("TID_VILLAGE");
    return formatChecked(translatedText("TID_WHOS_VILLAGE"), {bigTownTitle(own)});
}

std::string BigMapState::resourceTownTitle(bool own) const {
    const bool spring = townInt("tp") == 4;
    if (townInt("aid") == 1) return translatedText(spring ? "TID_PROMPT_MAGICSPRING" : "TID_PROMPT_CRYSTAL");
    return formatChecked(translatedText(spring ? "TID_WHOS_ENCHANTED_WATER" : "TID_WHOS_CRYSTAL"), {bigTownTitle(own)});
}

// Also the groundwork for fillEnemyBigTown, so a change here shows in the enemy's dialog too
// unless that method overwrites it.
void BigMapState::fillOwnBigTown() {
    if (!tipDialog_) return;
    setWidgetText(dialogWidget("title"), bigTownTitle(true));
    shown(dialogWidget("Content1"), translatedText("TID_IMPROVE_RESOURCE_PRODUCTION"));
    if (has("aid")) {
        // The scripts deliver this value as finished text, unlike the tower count below, which
        // arrives as a number and is formatted here.
        std::string bonus;
        callScriptWith(
            "BigMapMgr.getTownResBuf", 1, 1, [this](kestrel::ScriptSystem& s) { s.pushInt(townInt("aid")); },
            [&](kestrel::ScriptSystem& s) { bonus = s.popString(); });
        shown(dialogWidget("say1"), bonus);
    }
    hidden(dialogWidget("say1_EX"));
    shown(dialogWidget("Content2"), translatedText("TID_TOWER_NUMBER"));
    if (has("aid") && has("pid")) {
        int32_t towers = 0;
        callScriptWith(
            "BigMapMgr.getTowerNumInTown", 2, 1,
            [this](kestrel::ScriptSystem& s) {
                s.pushInt(townInt("aid"));
                s.pushInt(townInt("pid"));
            },
            [&](kestrel::ScriptSystem& s) { towers = s.popInt(); });
        shown(dialogWidget("say2"), intToString(towers));
    }
    hidden(dialogWidget("Content3"));
    hidden(dialogWidget("say3"));
    shown(dialogWidget("Content4"), translatedText("TID_BIG_TOWN_CONTENT4"));
    hidden(dialogWidget("img_crystal"));
    hidden(dialogWidget("img_spring"));
    if (enterButton_) {
        enterButton_->setTouchEnabled(true);
        enterButton_->setVisible(true);
    }
}

void BigMapState::fillEnemyBigTown() {
    if (!tipDialog_) return;
    // Must come first: the lines after it replace the title and the tower caption and hide the
    // enter button that this call shows.
    fillOwnBigTown();
    setWidgetText(dialogWidget("title"), bigTownTitle(false));
    shown(dialogWidget("Content2"), translatedText("TID_ENEMY_TOWER_NUMBER"));
    hidden(enterButton_);
    showEnergyCost();
    showChangeCost();
}

void BigMapState::fillOwnVillage() {
    if (!tipDialog_) return;
    setWidgetText(dialogWidget("title"), villageTitle(true));
    // An own village is described by the single sentence in Content_fix, so the caption and value
    // rows are cleared away, including what an enemy village showed before.
    for (const char* name : {"Content1", "say1", "Content2", "say2", "Content3", "say3", "img_crystal", "img_spring"}) {
        hidden(dialogWidget(name));
    }
    if (has("aid")) {
        wren::ui::Widget* fix = dialogWidget("Content_fix");
        shown(fix, townInt("aid") == 1
                       ? translatedText("TID_CAPTURING_VILLAGE_TOWER")
                       : formatChecked(translatedText("TID_SMALL_TOWN_SAY2"), {areaName()}));
        coloured(fix, kGreen);
    }
}

void BigMapState::fillEnemyVillage() {
    if (!tipDialog_) return;
    setWidgetText(dialogWidget("title"), villageTitle(false));
    shown(dialogWidget("Content1"), translatedText("TID_CAN_PLUNDER_RESOURCE"));
    hidden(dialogWidget("say1"));
    hidden(dialogWidget("Content2"));
    hidden(dialogWidget("Content3"));
    if (has("cid")) {
        // Kind 1 fills say2 and kind 2 fills say3. These are the values layoutTipDialog sets
        // beside img_crystal and img_spring, so the pairs here and its rows must stay in step.
        for (const auto& row : {std::pair{"say2", 1}, std::pair{"say3", 2}}) {
            // Plain names, not a structured binding: clang 14 cannot capture those.
            const char* const name = row.first;
            const int kind = row.second;
            int32_t amount = 0;
            callScriptWith(
                "BigMapMgr.getSmallTownRes", 2, 1,
                [this, kind](kestrel::ScriptSystem& s) {
                    s.pushInt(townInt("cid"));
                    s.pushInt(kind);
                },
                [&](kestrel::ScriptSystem& s) { amount = s.popInt(); });
            shown(dialogWidget(name), intToString(amount));
        }
    }
    // For area 1 Content4 stays hidden, as the reset left it.
    if (has("aid") && townInt("aid") != 1) {
        shown(dialogWidget("Content4"), formatChecked(translatedText("TID_SMALL_TOWN_SAY1"), {areaName()}));
    }
    screen::setVisible(dialogWidget("img_crystal"), true);
    screen::setVisible(dialogWidget("img_spring"), true);
    // An enemy village cannot be exchanged for another, so the button that the reset has just
    // shown is taken away and no change price is worked out.
    if (changeButton_) {
        changeButton_->setTouchEnabled(false);
        changeButton_->setVisible(false);
    }
    showEnergyCost();
}

void BigMapState::fillResourceTown(bool own) {
    if (!tipDialog_) return;
    setWidgetText(dialogWidget("title"), resourceTownTitle(own));
    shown(dialogWidget("Content1"),
          translatedText(townInt("tp") == 4 ? "TID_MAGIC_SPRING_PRODUCTION" : "TID_CRYSTAL_PRODUCTION"));
    // The production figure includes the bonus, which is shown apart: 120 with a bonus of 20 reads
    // "100/H" and " +20/H". The subtraction is made when something above 0 is left; otherwise the
    // production is shown as it came.
    const int32_t production =
        resTownProduction_ > resTownBonus_ ? resTownProduction_ - resTownBonus_ : resTownProduction_;
    char text[32];
    std::snprintf(text, sizeof text, "%d/H", production);
    shown(dialogWidget("say1"), text);
    wren::ui::Widget* bonus = dialogWidget("say1_EX");
    if (resTownBonus_ >= 1) {
        std::snprintf(text, sizeof text, " +%d/H", resTownBonus_);
        shown(bonus, text);
    } else {
        // Clears the text as well as hiding it, so the bonus of the town tapped before does not
        // linger in the widget.
        setWidgetText(bonus, "");
        hidden(bonus);
    }
    shown(dialogWidget("Content2"), translatedText("TID_HAVE_HOARDED_RESOURCES"));
    shown(dialogWidget("say2"), intToString(resTownHoarded_));
    for (const char* name : {"Content3", "say3", "img_crystal", "img_spring"}) hidden(dialogWidget(name));
    wren::ui::Widget* fourth = dialogWidget("Content4");
    if (has("aid")) {
        if (townInt("aid") == 1) {
            hidden(fourth);
        } else if (own) {
            // Starts as false, so without an answer from the scripts an own town gets the same
            // sentence as an enemy's, told apart by its green colour.
            bool mine = false;
            callScriptWith(
                "BigMapMgr.getAreaBigCityisMe", 1, 1, [this](kestrel::ScriptSystem& s) { s.pushInt(townInt("aid")); },
                [&](kestrel::ScriptSystem& s) { mine = s.popBool(); });
            shown(fourth, formatChecked(translatedText(mine ? "TID_RES_TOWN_SAY1" : "TID_RES_TOWN_SAY2"), {areaName()}));
        } else {
            shown(fourth, formatChecked(translatedText("TID_RES_TOWN_SAY2"), {areaName()}));
            coloured(fourth, kBlue);
        }
        if (own) coloured(fourth, kGreen);
    }
    // An own town has its attack and change buttons hidden by the reset, so there is no cost to
    // show on them.
    if (!own) {
        showEnergyCost();
        showChangeCost();
    }
}

void BigMapState::showChangeCost() {
    wren::ui::Widget* cost = screen::child(changeButton_, "cast");
    if (!cost) return;
    // Both times are in milliseconds, and the divisions turn their difference into hours. Indexing
    // the map adds an empty "lcot" entry when the record has none, so this method can alter
    // clickedTown_.
    const double hours = (GameClient::instance().getTime() - clickedTown_["lcot"].asDouble()) / 1000.0 / 60.0 / 60.0;
    // Both sides are cut to whole hours: 23.99 counts as 23 and costs gems, 24.0 is free. A time
    // lying ahead of the clock gives negative hours and is charged as well.
    const bool paid = static_cast<int64_t>(hours) < static_cast<int64_t>(kChangeFreeHours);
    if (paid) {
        int32_t gems = 0;
        callScriptForInt("BigMapMgr.getChangeEnemyCostGems", gems);
        setWidgetText(cost, intToString(gems));
    }
    // The price and the widgets around it appear and vanish together. When the change is free the
    // old number stays in the hidden label.
    for (wren::ui::Widget* w : {cost, dialogWidget("bg_crystal"), dialogWidget("kuohao1"), dialogWidget("kuohao2")}) {
        screen::setVisible(w, paid);
    }
}

void BigMapState::layoutTipDialog() {
    if (!tipDialog_) return;
    const auto width = [](wren::ui::Widget* w) { return w->getContentSize().width; };
    wren::ui::Widget* content1 = widget("Content1");
    wren::ui::Widget* say1 = widget("say1");
    wren::ui::Widget* extra = widget("say1_EX");
    if (content1 && say1 && extra) {
        // A widget's own width is part of its position. With a caption at 20 that is 100 wide, a
        // say1 of 40 goes to 165, and a say1_EX of 30 goes to 195, its own width further on.
        const float behind = content1->getPositionX() + width(content1) + width(say1);
        say1->setPositionX(behind + 5);
        extra->setPositionX(behind + width(extra) + 5);
    }
    const struct {
        const char* caption;
        const char* value;
        const char* icon;
    } rows[] = {{"Content2", "say2", "img_crystal"}, {"Content3", "say3", "img_spring"}};
    for (const auto& r : rows) {
        wren::ui::Widget* caption = widget(r.caption);
        wren::ui::Widget* value = widget(r.value);
        if (!caption || !value) continue;
        wren::ui::Widget* icon = widget(r.icon);
        // A visible icon takes the caption's place as the starting point, so the fills must have
        // settled its visibility by now. With an icon at 150 that is 40 wide and a value of 30,
        // the value goes to 150 + 20 + 30 + 5 = 205.
        if (icon && icon->isVisible()) {
            value->setPositionX(icon->getPositionX() + 0.5f * icon->getCustomSize().width + width(value) + 5);
        } else {
            value->setPositionX(caption->getPositionX() + width(caption) + width(value) + 5);
        }
    }
}
