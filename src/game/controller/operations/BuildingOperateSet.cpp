/*
 * Turns a selected building into a row of action buttons and keeps their costs, captions and
 * timers up to date. loadButtons pairs operation codes with layout widgets and has to run before
 * showButtons has anything to show. showButtons asks chooseCodes for a list of codes based on
 * scene mode, status, class and record, then lets the unit set place those that have a widget.
 * Cost texts are written while the codes are being chosen, and task answers from the scripts
 * arrive through the onReceive methods. Two repeating actions on the home root find the bar
 * through the shared pointer on each tick, so they do not depend on its lifetime.
 */
#include "src/game/controller/operations/BuildingOperateSet.h"

#include <algorithm>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/XmlFile.h"
#include "src/app/AppGame.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/game/controller/ControllerScripts.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/HomeShared.h"
#include "src/game/controller/MoatController.h"
#include "src/game/controller/operations/BuildingPopWindow.h"
#include "src/game/controller/operations/ContrllUnitSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/home/HomeState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/visuals/TextureController.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetLookup.h"

namespace {

constexpr const char* kBarTag = "quell";
constexpr const wren::Color3B kShortColour{255, 0, 0};
constexpr const wren::Color3B kEnoughColour{255, 255, 255};
// The collect button's opacity is refreshed about 25 times a second.
constexpr float kCollectDimSeconds = 0.04f;

// Returned by reference so that the constructor and destructor can write the pointer as well as
// read it.
BuildingOperateSet*& sharedBar() {
    static BuildingOperateSet* bar = nullptr;
    return bar;
}

// The key of a resource named in a record ("crystal").
uint32_t resourceKey(const kestrel::Variant& value) {
    // A hash or unsigned value already is the key. Other types go through their text, so a record
    // may hold either form.
    if (value.type() == kestrel::Variant::TYPE_HASHID || value.type() == kestrel::Variant::TYPE_U32) {
        return value.asUnsignedInt();
    }
    return kestrel::HashString(value.asString()).id();
}

// The second lambda fills amount during the call. If it is not run, amount stays 0 and any
// positive cost shows as too high.
int32_t playerAmount(uint32_t resource) {
    int32_t amount = 0;
    homescript::call(
        "ResouceMgr.getResouceWithId", {}, 1, 1, [&](kestrel::ScriptSystem& s) { s.pushUInt(resource); },
        [&](kestrel::ScriptSystem& s) { amount = s.popInt(); });
    return amount;
}

int32_t repairAllCost() {
    int32_t cost = 0;
    homescript::call(
        "TaskCenter.repairAllTrapsCost", {}, 1, 1, [](kestrel::ScriptSystem& s) { s.pushBool(true); },
        [&](kestrel::ScriptSystem& s) { cost = s.popInt(); });
    return cost;
}

// The level is the index within the column. A null record or a negative level reads as 0, so
// callers need not check either.
int32_t intOf(const IDatabaseObject* record, uint32_t column, int32_t level) {
    if (!record || level < 0) return 0;
    return record->value({column, static_cast<uint32_t>(level)}).asInt();
}

// Levels count from zero: with a MaxLevel of 10, level 8 can still go up (8 < 9) and level 9
// cannot.
bool upgradable(const GameObject* building, const IDatabaseObject* record) {
    return record && building->level() < intOf(record, DataKeys::MaxLevel, 0) - 1;
}

wren::ui::Widget* childOf(wren::ui::Widget* button, const char* name) {
    return button ? wren::ui::findWidgetByName(button, name) : nullptr;
}

// The cast gives null for a null widget or one that is not a text, so callers can pass a childOf
// result unchecked.
void setText(wren::ui::Widget* widget, const std::string& text) {
    if (auto* label = dynamic_cast<wren::ui::Text*>(widget)) label->setString(text);
}

// Carries the dimming and countdown actions. Null when there is no home state, and the callers
// then start no timer.
wren::Node* homeRoot() {
    HomeState* home = HomeState::find();
    return home ? home->root() : nullptr;
}

// Gives 0 both for a hall at its first level and for no hall at all.
int32_t townHallLevel() {
    const GameObject* hall = GameWorld::instance().buildingById(DataKeys::TownHall);
    return hall ? hall->level() : 0;
}

}  // namespace

using home::translated;

BuildingOperateSet* BuildingOperateSet::sharedSet() { return sharedBar(); }

BuildingOperateSet::BuildingOperateSet() : units_(std::make_unique<ContrllUnitSet>()) {
    sharedBar() = this;
    GameObjectWatcher::add(this);
}

BuildingOperateSet::~BuildingOperateSet() {
    GameObjectWatcher::remove(this);
    // Cleared only when it still points here, so an older bar going away does not unhook a newer
    // one.
    if (sharedBar() == this) sharedBar() = nullptr;
    if (layout_) layout_->release();
}

// The map holds plain pointers to widgets the layout owns, so a result is good only until the
// layout is dropped.
wren::ui::Widget* BuildingOperateSet::button(int32_t code) const {
    const auto found = buttons_.find(code);
    return found == buttons_.end() ? nullptr : found->second;
}

void BuildingOperateSet::onButtonTouched(wren::Ref* sender, int32_t type) {
    // Only the lifting of the finger on the button counts; the other touch phases are ignored.
    if (type != static_cast<int32_t>(wren::ui::Widget::TouchEventType::ENDED)) return;
    // A button's operation may reach anything: the bar is held for the call.
    retain();
    units_->onButtonClicked(dynamic_cast<wren::ui::Widget*>(sender));
    release();
}

// Can be called again to replace everything. If the table fails to load, the new layout stays but
// no button is registered, so showButtons shows none.
void BuildingOperateSet::loadButtons(const std::string& path) {
    // A new table and layout; the windows stay registered and take their new panels
    // (made again when an earlier layout's teardown let them go).
    units_->clearUnits();
    ContrllUnitSet::createWindows();
    buttons_.clear();
    dropLayout();
    const std::string file = AppGame::instance()->layoutFolder() + kLayoutFile;
    layout_ = wrenkit::GUIReader::getInstance()->createWidgetFromJsonFile(file.c_str());
    if (layout_) {
        layout_->setVisible(false);
        layout_->setEnabled(false);
        // The bar's own reference, given back by dropLayout or the destructor.
        layout_->retain();
    }
    kestrel::XmlFile table;
    if (!table.load(path)) {
        kestrel::Logger::instance()->error(kBarTag, "loadXml ButtonAction XML filed");
        return;
    }
    // Captures nothing and looks the bar up at touch time, so a tap arriving after the bar has
    // gone does nothing.
    const wren::ui::Widget::ccWidgetTouchCallback callback = [](wren::Ref* sender,
                                                                wren::ui::Widget::TouchEventType type) {
        if (BuildingOperateSet* bar = sharedBar()) bar->onButtonTouched(sender, static_cast<int32_t>(type));
    };
    for (const pugi::xml_node& entry : table.document().child("Buttons").children()) {
        const int32_t code = operationCodeOf(entry.attribute("code").as_string());
        wren::ui::Widget* widget = layout_ ? wren::ui::findWidgetByName(layout_, entry.attribute("id").as_string()) : nullptr;
        // An entry whose widget is not in the layout stays out of the map, so button() gives null
        // for its code. When two entries share a code, the later widget takes the place in the
        // map.
        if (widget) {
            widget->addTouchEventListener(callback);
            buttons_[code] = widget;
            setText(childOf(widget, "TypeName"), translated(entry.attribute("name").as_string()));
        }
        BuildingPopWindow* window = nullptr;
        // Optional: "type" is the window's registered id, while "id" names its panel within the
        // layout.
        if (const pugi::xml_node trigger = entry.child("TriggerWinodw")) {
            window = BuildingPopWindow::findWindow(trigger.attribute("type").as_int());
            if (window && layout_) {
                window->setPanel(wren::ui::findWidgetByName(layout_, trigger.attribute("id").as_string()));
                window->setup(layout_, callback);
            }
        }
        // Added even with a null widget or window, so the unit set gets one unit for each table
        // entry.
        units_->addUnit(widget, code, window);
    }
}

// Changes captions only; widgets, listeners and windows stay as they are. A running boost
// countdown writes its time over the boost caption again on its next tick.
void BuildingOperateSet::reloadButtonTexts(const std::string& path) {
    kestrel::XmlFile table;
    if (!table.load(path)) {
        kestrel::Logger::instance()->error(kBarTag, "loadXml ButtonAction XML filed");
        return;
    }
    for (const pugi::xml_node& entry : table.document().child("Buttons").children()) {
        wren::ui::Widget* widget = button(operationCodeOf(entry.attribute("code").as_string()));
        if (widget) setText(childOf(widget, "TypeName"), translated(entry.attribute("name").as_string()));
    }
}

void BuildingOperateSet::setVisible(bool visible) {
    if (!layout_) return;
    layout_->setVisible(visible);
    layout_->setEnabled(visible);
}

void BuildingOperateSet::addToWidget(wren::ui::Widget* widget) {
    if (!layout_ || !widget) return;
    // A node has one parent at a time, so the layout leaves its old one before it is added. The
    // extra reference covers the moment in between.
    layout_->retain();
    layout_->removeFromParent();
    widget->addChild(layout_, kLayoutZOrder);
    layout_->release();
}

// Only starts the slide out; the layout's own visible and enabled flags are not changed here.
void BuildingOperateSet::hideButtons() { units_->animateButtonsOut(); }

void BuildingOperateSet::hideFor(GameObject* building) {
    // The null test keeps a null argument from matching a bar that has no building.
    if (building && building == building_) setVisible(false);
}

void BuildingOperateSet::openGuildCastle() {
    const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
    const BuildingCenter::TypeList* castles = buildings ? buildings->buildingsOfType(DataKeys::GuildCastle) : nullptr;
    if (!castles || castles->empty()) {
        Tips::instance()->addTips(translated("TID_NOT_HAVA_GUILD_CASTLE").c_str(), true);
        return;
    }
    setVisible(true);
    // The first castle in the list is used, and the null record makes showButtons look the data up
    // itself. The guild button is then handled as if the player had tapped it.
    showButtons(castles->front(), nullptr);
    if (wren::ui::Widget* guild = button(OP_GUILD)) units_->onButtonClicked(guild);
}

// Callers clear the units and the button map first, because the map's pointers lead into this
// layout.
void BuildingOperateSet::dropLayout() {
    if (!layout_) return;
    // Off the scene already at a shutdown: its buttons' slides are stopped all the same,
    // or the actions would keep them.
    layout_->cleanup();
    layout_->removeFromParent();
    layout_->release();
    layout_ = nullptr;
}

// Unlike loadButtons, this lets the windows go too; they come last and hold their own references
// to their panels. A later loadButtons calls createWindows again.
void BuildingOperateSet::releaseLayout() {
    units_->clearUnits();
    buttons_.clear();
    dropLayout();
    BuildingPopWindow::destroyAll();
}

// With a null building the code list is emptied and nothing else changes: the bar keeps its
// previous building and buttons.
void BuildingOperateSet::showButtons(GameObject* building, const IDatabaseObject* record) {
    codes_.clear();
    if (!building) return;
    if (!record) {
        // The data for the building's race comes first; the building's own record serves when
        // there is no data centre or it has no entry.
        const DataCenter* data = GameWorld::instance().raceDateCenter(building->getRace());
        record = data ? data->data(building->objInfo()) : building->database();
        if (!record) record = building->database();
    }
    // Set before the codes are chosen, because a boost answer arriving during chooseCodes takes
    // its building from this field.
    building_ = building;
    const kestrel::ref_ptr<GameObject> keep = script::holdFor(building);
    chooseCodes(building, record);
    // The scripts asked meanwhile may have taken the building away.
    if (building_ != building) return;
    int32_t shown = 0;
    // Every button is switched off first, so nothing from the previous selection stays tappable.
    for (const auto& [code, widget] : buttons_) {
        widget->setVisible(false);
        widget->setEnabled(false);
    }
    units_->closeWindows();
    // Counted in a pass of its own because beginLayout needs the total before the first button is
    // placed. Codes without a widget do not count: five codes with one unknown give 4.
    for (int32_t code : codes_) shown += button(code) ? 1 : 0;
    units_->beginLayout(shown);
    for (int32_t code : codes_) {
        if (wren::ui::Widget* widget = button(code)) units_->showUnit(building, record, widget, code);
    }
    // Nothing left to repair: its button shows dimmed.
    if (wren::ui::Widget* done = button(OP_RESETED_ALL); done && done->isVisible()) done->setOpacity(kDimmed);
}

// The order of the add calls is the order in which buttons are shown. Costs go straight onto the
// widgets here, while these may still be hidden. Mode 0 offers the full set, split by whether the
// building is busy; the other modes handled offer little more than information, and an unlisted
// mode offers nothing.
void BuildingOperateSet::chooseCodes(GameObject* building, const IDatabaseObject* record) {
    const int32_t mode = GameController::instance().getGameMode();
    const uint32_t status = building->getStatus();
    const uint32_t classIndex = building->getClassType();
    const uint32_t r = building->objInfo();
    const bool barrierOrDecoration = classIndex == OBJC_BARRIER || classIndex == OBJC_DECORATIONS;
    if (mode == 0 && status != STATUS_BUILDING && status != STATUS_UPGRADE) {
        // Decorations and barriers skip information, upgrade and production, but still pass
        // through the repair check further down.
        if (classIndex == OBJC_DECORATIONS) {
            add(OP_SALE);
        } else if (classIndex == OBJC_BARRIER) {
            if (status == STATUS_REMOVING) {
                add(OP_CANCEL);
            } else {
                add(OP_REMOVE);
                const uint32_t resource = record ? resourceKey(record->value({DataKeys::BuildingResouce, 0})) : 0;
                // Removal has a single price, read at index 0, unlike upgrades, which read the
                // price of the next level.
                setCost(OP_REMOVE, intOf(record, DataKeys::BuildingCost, 0), resource);
                setCostIcon(OP_REMOVE, resource);
            }
        } else {
            add(OP_INFO);
            if (upgradable(building, record)) {
                if (classIndex == OBJC_TOWN_HALL) {
                    add(OP_UPGRADE_TOWNHALL);
                    setUpgradeCost(OP_UPGRADE_TOWNHALL, building, record);
                } else if (r != DataKeys::GuildCastle) {
                    add(OP_UPGRADE_BUILDING);
                    setUpgradeCost(OP_UPGRADE_BUILDING, building, record);
                }
            }
            const kestrel::Variant perHour = record ? record->value({DataKeys::ProducePerHour, 0}) : kestrel::Variant();
            // A positive hourly rate marks a producer. One with a resource gets the collect
            // button; one without is sorted by its product class into spells or troops.
            if (perHour.valid() && perHour.asFloat() > 0.0f) {
                if (isNeedBoostup(building)) {
                    add(OP_BOOST);
                    // The answer fills in the boost button's price or remaining time through
                    // onReceiveTaskBoostUp or onReceiveTaskBoostUping.
                    visitTaskBoostup(building);
                }
                if (record->value({DataKeys::ProduceResource, 0}).valid()) {
                    add(OP_COLLECT);
                    startCollectDimming();
                } else {
                    const std::string& produces = record->value({DataKeys::ProduceClass, 0}).asString();
                    if (produces == "Spell") add(OP_CREATE_SPELLS);
                    if (produces == "Soldier") add(OP_TRAIN_TROOPS);
                }
            }
            if (r == DataKeys::Laboratory) add(OP_RESEARCH);
            if (r == DataKeys::DefenseFacility) add(OP_DEFENSEFACILITY_WORK);
        }
        if (r != DataKeys::Moat) {
            if (r == DataKeys::GuildCastle) {
                // Starts at 1, which the tests below treat as having no guild, so a call that
                // gives no answer offers no reinforcement. Assistance is asked about only from 2
                // upwards.
                int32_t guild = 1;
                homescript::call(
                    "GuildManage.getMeGuildId", {}, 0, 1, [](kestrel::ScriptSystem&) {},
                    [&](kestrel::ScriptSystem& s) { guild = s.popInt(); });
                int32_t assistance = 0;
                if (guild >= 2) {
                    homescript::call(
                        "GuildManage.isAssistance", {}, 0, 1, [](kestrel::ScriptSystem&) {},
                        [&](kestrel::ScriptSystem& s) { assistance = s.popInt(); });
                }
                if (upgradable(building, record)) {
                    add(OP_UPGRADE_BUILDING);
                    setUpgradeCost(OP_UPGRADE_BUILDING, building, record);
                }
                add(OP_GUILD);
                if (assistance == 2 && guild > 1) add(OP_REINFORCE);
            } else if (r == DataKeys::TownHall) {
                add(OP_NOTICE);
            }
        } else if (building->userData() == OP_MOAT_FULLLINE) {
            // Drops the information and upgrade codes added above, since a selected line offers
            // only what applies to all of it. Upgrade comes back below if every piece allows it.
            codes_.clear();
            add(OP_MOAT_ROTATE);
            bool lineUpgradable = upgradable(building, record);
            if (MoatController* moats = GameController::instance().moatController(); moats && lineUpgradable) {
                // Piece requirements count hall levels from one, hence the + 1. A hall at level 4
                // counts as 5; a piece at level 2 whose entry 3 asks for 6 fails (5 < 6), and one
                // such piece blocks the whole line.
                const int32_t hall = townHallLevel() + 1;
                for (const GameObject* piece : moats->line()) {
                    if (hall < intOf(piece->database(), DataKeys::TownHallLevel, piece->level() + 1)) lineUpgradable = false;
                }
            }
            if (lineUpgradable) add(OP_UPGRADE_BUILDING);
        } else {
            // A single piece keeps its own codes and gains the one for selecting its line.
            add(OP_MOAT_FULLLINE);
        }
        // Only records with a repair cost take part. A destroyed building gets its own repair and
        // the repair of all. An intact one gets the repair of all when that costs something, say
        // 120, and the done button when the total is 0 or less.
        if (record && record->value({DataKeys::RepairCost, 0}).valid()) {
            const uint32_t crystal = DataKeys::crystal;
            if (status == STATUS_DESTROYED) {
                add(OP_RESET);
                setCost(OP_RESET, intOf(record, DataKeys::RepairCost, building->level()), crystal);
                add(OP_RESET_ALL);
                setCost(OP_RESET_ALL, repairAllCost(), crystal);
            } else if (const int32_t all = repairAllCost(); all <= 0) {
                add(OP_RESETED_ALL);
            } else {
                add(OP_RESET_ALL);
                setCost(OP_RESET_ALL, all, crystal);
            }
        }
    } else if (mode == 0) {
        // Under construction only cancel and finish are offered; an upgrade also leaves
        // information open, and the guild button for the castle.
        if (status == STATUS_UPGRADE) {
            add(OP_INFO);
            if (r == DataKeys::GuildCastle) add(OP_GUILD);
        }
        add(OP_CANCEL);
        add(OP_FINISH_NOW);
        // The price is not known here; it comes back through onReceiveTaskFinishNow.
        visitTaskFinishNow(building);
    } else if (mode == 1 || mode == 8 || mode == 15) {
        if (status != STATUS_DESTROYED && !barrierOrDecoration) add(OP_INFO);
    } else if (mode == 14) {
        if (!barrierOrDecoration) add(OP_INFO);
        if (r == DataKeys::Moat) {
            if (building->userData() == OP_MOAT_FULLLINE) {
                // As in mode 0, a selected line replaces the information code, but here upgrading
                // is not offered.
                codes_.clear();
                add(OP_MOAT_ROTATE);
            } else {
                add(OP_MOAT_FULLLINE);
            }
        }
        bool used = false;
        const uint32_t id = building->ID();
        homescript::call(
            "BigMapMgr.isInUsedTowers", {}, 1, 1, [&](kestrel::ScriptSystem& s) { s.pushDouble(id); },
            [&](kestrel::ScriptSystem& s) { used = s.popBool(); });
        // Added after the moat branch, so clearing the codes there does not lose it.
        if (used) add(OP_RECYCLE);
    }
}

void BuildingOperateSet::setUpgradeCost(int32_t code, GameObject* building, const IDatabaseObject* record) {
    // The price belongs to the level being reached: a building at level 3 reads entry 4.
    int32_t cost = intOf(record, DataKeys::BuildingCost, building->level() + 1);
    if (building->objInfo() == DataKeys::Moat) {
        int32_t lineCost = 0;
        MoatController* moats = GameController::instance().moatController();
        // A moat piece shows the price of its whole line when the controller can give one, and its
        // own price otherwise.
        if (moats && moats->lineUpgradeCost(lineCost, nullptr, nullptr)) cost = lineCost;
    }
    const uint32_t resource = record ? resourceKey(record->value({DataKeys::BuildingResouce, 0})) : 0;
    // The last argument turns a price below 1 red even if the player has enough, which includes
    // the 0 that intOf gives without a record.
    setCost(code, cost, resource, true);
    setCostIcon(code, resource);
}

// The cost's picture is the resource it is paid in, whatever the layout drew there.
void BuildingOperateSet::setCostIcon(int32_t code, uint32_t resource) {
    auto* icon = dynamic_cast<wren::ui::ImageView*>(childOf(button(code), "costResIcon"));
    // With no resource, or no frame for it, the picture already on the button stays.
    if (!icon || resource == 0) return;
    const std::string frame = TextureController::instance()->getRes(resource);
    if (!frame.empty()) icon->loadTexture(frame, wren::ui::Widget::TextureResType::PLIST);
}

// Exactly enough counts as enough: with 500 in hand, a cost of 500 is white and 501 is red. A cost
// of 0 is red only when redBelowOne is set. A button without a cost text is skipped before the
// scripts are asked.
void BuildingOperateSet::setCost(int32_t code, int32_t cost, uint32_t resource, bool redBelowOne) {
    wren::ui::Widget* text = childOf(button(code), "costResNum");
    if (!text) return;
    setText(text, intToString(cost));
    const bool shortOf = playerAmount(resource) < cost || (redBelowOne && cost < 1);
    text->setColor(shortOf ? kShortColour : kEnoughColour);
}

void BuildingOperateSet::startCollectDimming() {
    wren::Node* root = homeRoot();
    if (!root) return;
    // Stops the earlier action first, or each selection of a producer would add another one to the
    // root.
    root->stopActionByTag(kCollectDimTag);
    auto* dim = wren::RepeatForever::create(wren::Sequence::create(
        wren::DelayTime::create(kCollectDimSeconds), wren::CallFunc::create([] {
            BuildingOperateSet* bar = sharedBar();
            // The action outlives the selection and the bar, so mode, bar, button and building are
            // checked on every tick.
            if (!bar || GameController::instance().getGameMode() != 0) return;
            wren::ui::Widget* collect = bar->button(OP_COLLECT);
            const GameObject* building = bar->building();
            if (!collect || !building) return;
            const auto& stores = building->stores();
            // Only the first store is looked at; no store at all, or a capacity below 1, dims the
            // button.
            const bool empty = stores.empty() || stores.begin()->second.capacity < 1;
            collect->setOpacity(empty ? kDimmed : 255);
        }),
        nullptr));
    dim->setTag(kCollectDimTag);
    root->runAction(dim);
}

void BuildingOperateSet::onReceiveTaskFinishNow(int32_t cost, bool shortOf) {
    wren::ui::Widget* text = childOf(button(OP_FINISH_NOW), "costResNum");
    if (!text) return;
    // A cost of -1 is shown as "0" and not as a negative price. The colour follows the scripts'
    // own verdict; nothing is compared here.
    setText(text, cost == -1 ? std::string("0") : intToString(cost));
    text->setColor(shortOf ? kShortColour : kEnoughColour);
}

void BuildingOperateSet::onReceiveTaskBoostUp(int32_t cost, int32_t timeMs, bool shortOf) {
    // No boost is running when this answer comes, so the countdown ends, even if the button turns
    // out not to exist.
    if (wren::Node* root = homeRoot()) root->stopActionByTag(kBoostCountdownTag);
    wren::ui::Widget* boost = button(OP_BOOST);
    if (!boost) return;
    // Undoes the dimming and the hidden icon that onReceiveTaskBoostUping may have left on the
    // same widget.
    boost->setOpacity(255);
    wren::ui::Widget* icon = childOf(boost, "costResIcon");
    if (icon) icon->setVisible(true);
    // The time comes in milliseconds: 3600000 is formatted as 3600 seconds.
    setText(childOf(boost, "TypeName"), formatTimeSpan(timeMs / 1000) + " " + translated("TID_BTN_BOOST"));
    if (wren::ui::Widget* text = childOf(boost, "costResNum")) {
        setText(text, intToString(cost));
        // Placed one icon width left of the icon, to make room for it: an icon at 100 that is 40
        // wide puts the text at 60.
        if (icon) text->setPositionX(icon->getPositionX() - icon->getContentSize().width);
        text->setColor(shortOf ? kShortColour : kEnoughColour);
    }
}

void BuildingOperateSet::onReceiveTaskBoostUping(int32_t remainingMs) {
    wren::ui::Widget* boost = button(OP_BOOST);
    if (!boost) return;
    boost->setOpacity(kDimmed);
    wren::ui::Widget* icon = childOf(boost, "costResIcon");
    if (icon) icon->setVisible(false);
    if (wren::ui::Widget* timer = childOf(boost, "boostup_time")) timer->setVisible(false);
    if (wren::ui::Widget* text = childOf(boost, "costResNum")) {
        setText(text, translated("TID_BOOSTUP_REMAIN"));
        // With the icon hidden the text moves into its place: an icon at 100 that is 40 wide puts
        // it at 108.
        if (icon) text->setPositionX(icon->getPositionX() + 0.2f * icon->getContentSize().width);
    }
    // A negative time counts as 0, and part seconds are cut off, so 5999 ms gives 5.
    boostSeconds_ = std::max(remainingMs, 0) / 1000;
    // Remembers which building the time belongs to, as the selection can change while the
    // countdown runs.
    boostBuilding_ = building_;
    wren::Node* root = homeRoot();
    if (!root) return;
    // One countdown at a time, or the seconds would drop twice per tick. The delay comes first, so
    // the caption changes a second from now.
    root->stopActionByTag(kBoostCountdownTag);
    auto* countdown = wren::RepeatForever::create(wren::Sequence::create(
        wren::DelayTime::create(1.0f), wren::CallFunc::create([] {
            if (BuildingOperateSet* bar = sharedBar()) bar->countBoostDown();
        }),
        nullptr));
    countdown->setTag(kBoostCountdownTag);
    root->runAction(countdown);
}

void BuildingOperateSet::countBoostDown() {
    // In other modes the tick is skipped without counting, so the remaining seconds stand still.
    if (GameController::instance().getGameMode() != 0) return;
    // Shows the value, then lowers it: from 2, the ticks show 2 and 1, and the third asks the
    // scripts again.
    if (boostSeconds_ >= 1) {
        setText(childOf(button(OP_BOOST), "TypeName"), formatTimeSpan(boostSeconds_));
        --boostSeconds_;
        return;
    }
    if (boostBuilding_ && boostBuilding_ == building_) {
        GameObject* building = boostBuilding_;
        // Cleared before asking, because the answer may set it again during the call. It also
        // keeps later ticks from repeating the question.
        boostBuilding_ = nullptr;
        visitTaskBoostup(building);
    }
}

// Neither pointer owns its object, so both are dropped here before the timers or hideFor can use
// them. showButtons also relies on this to notice a building lost during its script calls.
void BuildingOperateSet::onGameObjectGone(GameObject* object) {
    if (object == building_) building_ = nullptr;
    if (object == boostBuilding_) boostBuilding_ = nullptr;
}
