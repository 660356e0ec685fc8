/*
 * Runs the shop screen, turning an XML catalogue and the data centre's building records into pages
 * of cards in one horizontal table. switchItemType picks a page, showPage sizes and reloads the
 * table, and ShopItemSource calls back into ShopState to build or reuse cards and to act on
 * touches. What may be bought is settled while cards are built or offers refreshed, and the touch
 * handlers read those stored flags. guidedBuilding_ narrows the touches while the first guide
 * leads the player. The table is created in openState, so that has to succeed before open can show
 * a page.
 */
#include "src/state/shop/ShopState.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/XmlFile.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/script/ScriptCall.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "src/world/RecordValues.h"
#include "src/world/objects/GameObject.h"
#include "src/world/visuals/SceneIconMan.h"
#include "src/world/visuals/TextureController.h"
#include "wren/actions/ActionCamera.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/base/Touch.h"
#include "wren/extension/TableViewCell.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetLookup.h"

namespace {

constexpr const char* kShopStateName = "ShopState";
constexpr const char* kShopKestrelTag = "kestrel";
// Price colours: red when the player owns less than the price, white when it can be paid, grey
// when no more of the building can be built.
const wren::Color3B kShopShortColour{255, 0, 0};
const wren::Color3B kShopPlainColour{255, 255, 255};
const wren::Color3B kShopFullColour{166, 166, 166};

// The building classes the category pages list, by item type.
constexpr int32_t kShopCategoryClass[4] = {2, 3, 4, 5};
// Indexed by the same item type as kShopCategoryClass: tab 2, buildingArmy, opens the page of
// class 4. Reordering one array without the other puts the wrong buildings under a tab.
constexpr const char* kShopCategoryTabs[4] = {"buildingRes", "buildingDecorations", "buildingArmy", "buildingDefenses"};
// The layout's own sample cards. Pages clone them and read their size and height on the screen, so
// open hides them but leaves them in the layout.
constexpr const char* kShopTemplates[4] = {"buildingScreen", "shiledScreen", "resourceScreen", "gemsScreen"};

// Null is hashed as an empty text, so a missing name still gives an id.
uint32_t shopTextId(const char* text) { return kestrel::HashString(text ? text : "").id(); }

// These ids are hashed on the first call and kept. Catalogue keys go through the same shopTextId,
// which is what lets an offer's type be compared with them.
const uint32_t& shopEnergyId() {
    static const uint32_t id = shopTextId("Energy");
    return id;
}
const uint32_t& shopMagicspringId() {
    static const uint32_t id = shopTextId("magicspring");
    return id;
}
const uint32_t& shopCrystalId() {
    static const uint32_t id = shopTextId("crystal");
    return id;
}
const uint32_t& shopDiamondId() {
    static const uint32_t id = shopTextId("Diamond");
    return id;
}
const uint32_t& shopDecorationsId() {
    static const uint32_t id = shopTextId("Decorations");
    return id;
}

// A decimal integer as the file writes it: blanks and a sign first, digits up to the
// first other character, held inside 32 bits (the file can come with an update).
int32_t shopParseInt(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v') ++text;
    // Traced: "-12abc" sets the sign, gathers 1 and then 12, stops at 'a' and gives -12. Text
    // without a leading number gives 0.
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Stops before the 64-bit value can overflow on a long run of digits. The limit is one
        // above the 32-bit maximum so that -2147483648 is still read exactly; "99999999999" stops
        // at its tenth digit and is clamped to 2147483647.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) break;
    }
    if (negative) value = -value;
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// `missing` stands in only for an absent attribute. One that is there but holds no number reads as
// 0: percent="x" gives 0, while no percent at all gives the caller's default.
int32_t shopIntAttribute(const pugi::xml_node& node, const char* name, int32_t missing) {
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? shopParseInt(attribute.value()) : missing;
}

float shopFloatAttribute(const pugi::xml_node& node, const char* name) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return 0.0f;
    const double value = std::strtod(attribute.value(), nullptr);
    // NaN fails every comparison, so the clamp below would let it through; it is turned into 0
    // first. An infinite value is held at the largest float.
    if (std::isnan(value)) return 0.0f;
    return static_cast<float>(std::clamp(value, double(-FLT_MAX), double(FLT_MAX)));
}

std::string shopTextAttribute(const pugi::xml_node& node, const char* name) { return node.attribute(name).value(); }

uint32_t shopKeyAttribute(const pugi::xml_node& node, const char* name) { return shopTextId(node.attribute(name).value()); }

// The scripts' integer answer, `missing` without the function.
template <typename Push>
int32_t shopScriptInt(const char* function, int arguments, Push&& push, int32_t missing) {
    // Stays as the answer when the callback that pops the script's result never runs.
    int32_t value = missing;
    callScriptWith(function, arguments, 1, std::forward<Push>(push), [&](kestrel::ScriptSystem& s) { value = s.popInt(); });
    return value;
}

int32_t shopScriptInt(const char* function, int32_t missing) {
    return shopScriptInt(function, 0, [](kestrel::ScriptSystem&) {}, missing);
}

int32_t shopScriptIntOf(const char* function, uint32_t argument) {
    return shopScriptInt(function, 1, [&](kestrel::ScriptSystem& s) { s.pushUInt(argument); }, 0);
}

int32_t shopPlayerGems() { return shopScriptIntOf("ResouceMgr.getResouceWithId", shopDiamondId()); }

bool shopWaitsForDefence() {
    const BattleCenter* battle = GameWorld::instance().battleCenter();
    return battle && battle->isWaitDefense();
}

int32_t shopTownHallLevel() {
    // Without a town hall in the world the level counts as 0.
    const GameObject* hall = GameWorld::instance().buildingById(DataKeys::TownHall);
    return hall ? hall->level() : 0;
}

const std::string& shopRecordText(const IDatabaseObject* record, uint32_t column) {
    return kestrel::Kestrel::text(record::id(record::cell(record, column, 0)));
}

const std::string& shopIdText(uint32_t id) { return kestrel::Kestrel::text(id); }

void shopFlaggedTip(const std::string& text) { Tips::instance()->addTips(text.c_str(), true); }

void shopSetColour(wren::ui::Widget* widget, const wren::Color3B& colour) {
    if (widget) widget->setColor(colour);
}

// A sprite frame on an image or a button; an empty name leaves it.
void shopShowFrame(wren::ui::Widget* widget, const std::string& frame) {
    if (!widget || frame.empty()) return;
    // Buttons and images load a frame through different calls; a widget of another kind is left as
    // it is.
    if (auto* button = dynamic_cast<wren::ui::Button*>(widget)) {
        button->loadTextureNormal(frame, wren::ui::Widget::TextureResType::PLIST);
    } else if (auto* image = dynamic_cast<wren::ui::ImageView*>(widget)) {
        image->loadTexture(frame, wren::ui::Widget::TextureResType::PLIST);
    }
}

void shopShowByTag(wren::ui::Widget* widget) {
    // The tag is the remembered visibility: buildBuildingCell stores 1 or 0 there before a face
    // hides the widget, and showNormalFace reads it back through here.
    if (widget) widget->setVisible(widget->getTag() != 0);
}

using screen::child;

}  // namespace

// ---- the carousel --------------------------------------------------------------------

void ShopItemSource::setDataBase(const std::vector<const IDatabaseObject*>* list) {
    // Only the pointer is kept, so the list has to outlive the page; the ones passed in are
    // members of ShopState.
    buildings_ = list;
    kind_ = kBuildings;
    // A new list starts with each card on its normal face, with one flag per record, so an index
    // valid for the list is valid here too.
    infoFaces_.assign(list ? list->size() : 0, false);
}

wren::Size ShopItemSource::cellSizeForTable(wren::extension::TableView*) { return shop_->cellSize(); }

ssize_t ShopItemSource::numberOfCellsInTableView(wren::extension::TableView*) {
    const ShopState::Catalogue& shop = shop_->catalogue();
    switch (kind_) {
    case kBuildings: return buildings_ ? static_cast<ssize_t>(buildings_->size()) : 0;
    // Only offers marked shown are counted, so a cell index on this page is a position among the
    // shown offers and has to be resolved with shownResource, not used on the catalogue directly.
    case kResources: return static_cast<ssize_t>(shop_->shownResourceCount());
    // Only the first gem group is put on sale; firstGemGroup makes the same choice for the cards.
    case kGems: return shop.groups.empty() ? 0 : static_cast<ssize_t>(shop.groups.front().items.size());
    case kShields: return static_cast<ssize_t>(shop.shields.size());
    default: return 0;
    }
}

wren::extension::TableViewCell* ShopItemSource::tableCellAtIndex(wren::extension::TableView* table, ssize_t index) {
    // A cell that scrolled out comes back with its old card as first child. The builders refill
    // that card, or clone a new one when given null.
    wren::extension::TableViewCell* cell = table->dequeueCell();
    wren::ui::Widget* widget = nullptr;
    if (cell) {
        if (!cell->getChildren().empty()) widget = dynamic_cast<wren::ui::Widget*>(cell->getChildren().at(0));
    } else {
        cell = wren::extension::TableViewCell::create();
    }
    const size_t idx = static_cast<size_t>(index);
    wren::ui::Widget* filled = nullptr;
    switch (kind_) {
    case kBuildings:
        if (buildings_ && idx < buildings_->size()) {
            filled = shop_->buildBuildingCell((*buildings_)[idx], idx, widget, infoFace(idx));
        }
        break;
    case kResources: filled = shop_->buildResourceCell(idx, widget); break;
    case kGems: filled = shop_->buildGemCell(idx, widget); break;
    case kShields: filled = shop_->buildShieldCell(idx, widget); break;
    default: break;
    }
    // A reused card is already a child of the cell, so only a newly cloned one is added. A builder
    // that returned null leaves the cell empty.
    if (filled && filled != widget) cell->addChild(filled);
    return cell;
}

// Turns a card over in two halves of 0.2 seconds: from 0 to 90 degrees, where it stands edge-on
// and its parts are swapped unseen, then from 270 to 360. The caller has already recorded the new
// face, so a card rebuilt in between comes out on the right side.
void ShopItemSource::turn(wren::ui::Widget* widget, bool toInfo) {
    // Locks touches on the cards until the last step of the sequence, so a second touch can't
    // start another turn or a purchase halfway.
    shop_->setCellTouchEnabled(false);
    // The callbacks run later, so they capture the shop pointer itself and not this source.
    ShopState* shop = shop_;
    widget->runAction(wren::Sequence::create(
        {wren::OrbitCamera::create(0.2f, 1, 0, 0, 90, 0, 0), wren::CallFunc::create([shop, widget, toInfo] {
             if (toInfo) {
                 shop->showInfoFace(widget);
             } else {
                 shop->showNormalFace(widget);
             }
         }),
         wren::OrbitCamera::create(0.2f, 1, 0, 270, 90, 0, 0),
         wren::CallFunc::create([shop] { shop->setCellTouchEnabled(true); })}));
}

void ShopItemSource::tableCellTouched(wren::extension::TableView*, wren::extension::TableViewCell* cell,
                                      wren::Touch* touch) {
    if (!shop_->cellTouchEnabled() || !cell || cell->getChildren().empty()) return;
    if (kind_ == kBuildings && !buildings_) return;
    auto* widget = dynamic_cast<wren::ui::Widget*>(cell->getChildren().at(0));
    if (!widget) return;
    // The cell and its widget stay while a buying touch closes the shop.
    screen::Held held(widget);
    const ssize_t index = cell->getIndex();
    if (index < 0) return;
    const size_t idx = static_cast<size_t>(index);
    ShopState::Catalogue& shop = shop_->catalogue();
    ShopState::item_shield* shield = kind_ == kShields && idx < shop.shields.size() ? &shop.shields[idx] : nullptr;
    if (kind_ == kShields && !shield) return;
    // Guards the flag read below against an index from a table that no longer matches the list.
    if (kind_ == kBuildings && idx >= infoFaces_.size()) return;
    // Shields keep their face in the catalogue entry and buildings in infoFaces_; the other pages
    // have one face, so this is false for them.
    const bool faceUp = shield ? shield->showInfo : (kind_ == kBuildings && infoFaces_[idx]);
    wren::ui::Widget* info = child(widget, "info_button");
    if (info && info->isVisible() && !faceUp && touch) {
        const wren::Size size = info->getContentSize();
        const wren::Node* parent = info->getParent();
        // The button's position is in its parent's space while the touch is in world space, so it
        // is converted first. With a centre of (400, 300) and a size of 60 by 60, the button takes
        // touches from (370, 270) to (430, 330).
        const wren::Vec2 centre = parent ? parent->convertToWorldSpace(info->getPosition()) : info->getPosition();
        const wren::Rect hit(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
        if (hit.containsPoint(touch->getLocation())) {
            if (shield) {
                shield->showInfo = true;
            } else {
                infoFaces_[idx] = true;
            }
            turn(widget, true);
            return;
        }
    }
    // Any touch on a card showing its info only turns it back; buying takes another touch on the
    // normal face.
    if (faceUp) {
        if (shield) {
            shield->showInfo = false;
        } else {
            infoFaces_[idx] = false;
        }
        turn(widget, false);
        return;
    }
    switch (kind_) {
    case kBuildings:
        // True means the building was handed on for placing, so the shop closes and no bounce
        // follows. A refusal has already shown its tip, or was a touch the guide doesn't want, and
        // goes on to the bounce.
        if (idx < buildings_->size() && shop_->touchBuilding((*buildings_)[idx], idx)) {
            shop_->closeByButton();
            return;
        }
        break;
    case kResources:
        if (ShopState::item_resource* offer = shop_->shownResource(idx)) shop_->touchResource(*offer);
        break;
    case kShields: shop_->touchShield(*shield); break;
    case kGems: shop_->touchGemPack(); break;
    default: break;
    }
    // The purchase may have laid the page out anew (an offer the stores no longer take
    // goes): a card no longer shown takes no bounce, which would hold it for good.
    if (!widget->isRunning()) return;
    // A bounce still running would fight with the new one over the scale.
    widget->stopAllActions();
    // The largest scale seen is taken as the card's resting size. A card touched again at 0.85
    // during its bounce would otherwise take 0.85 as full size and shrink a little with every
    // quick touch; the maximum keeps it at 1.0.
    bounceScaleX_ = std::max(bounceScaleX_, widget->getScaleX());
    bounceScaleY_ = std::max(bounceScaleY_, widget->getScaleY());
    widget->setScale(bounceScaleX_, bounceScaleY_);
    widget->runAction(wren::Sequence::create({wren::ScaleTo::create(0.1f, 0.8f * bounceScaleX_, 0.8f * bounceScaleY_),
                                              wren::ScaleTo::create(0.1f, bounceScaleX_, bounceScaleY_)}));
}

void ShopItemSource::tableViewCentredScroll(float position) { shop_->moveCursor(position); }

// ---- the screen ----------------------------------------------------------------------

ShopState::ShopState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {
    loadCatalogue();
}

ShopState::~ShopState() {
    // Closing the shop doesn't take it off the user event list, so the registration made in
    // openState is undone here.
    if (listening_) kestrel::Kestrel::removeUserEventListener(this);
    // Closing took it off the back-key stack already.
    if (isActive()) KeyBackController::instance()->removeListener(this);
}

wren::ui::Widget* ShopState::find(const char* name) const {
    // Gives null as long as there is no layout, so callers can look widgets up at any time and
    // test the result.
    return root() ? wren::ui::findWidgetByName(root(), name) : nullptr;
}

// Appends what it finds to `out`. A missing section is an empty pugixml node without children, so
// it adds nothing and needs no test of its own; nodes that aren't elements are skipped.
void ShopState::readCatalogue(const pugi::xml_node& document, Catalogue& out) {
    const pugi::xml_node shop = document.child("Shop");
    if (const pugi::xml_node texture = shop.child("texture")) {
        out.front = shopTextAttribute(texture, "front");
        out.back = shopTextAttribute(texture, "back");
    }
    const pugi::xml_node gems = shop.child("Gems");
    if (const pugi::xml_attribute gemsDefault = gems.attribute("default")) out.gemsDefault = gemsDefault.value();
    for (const pugi::xml_node group : gems.children()) {
        if (group.type() != pugi::node_element) continue;
        StoreData store;
        store.money = shopTextAttribute(group, "money");
        // A group without a title gets 0 rather than the hash of an empty text.
        store.title = group.attribute("title") ? shopKeyAttribute(group, "title") : 0;
        store.name = group.name();
        for (const pugi::xml_node pack : group.children()) {
            if (pack.type() != pugi::node_element) continue;
            item_gem gem;
            gem.id = shopIntAttribute(pack, "id", 0);
            gem.name = shopKeyAttribute(pack, "name");
            gem.num = shopIntAttribute(pack, "num", 0);
            gem.price = shopFloatAttribute(pack, "price");
            gem.texture = shopTextAttribute(pack, "texture");
            gem.priceIcon = shopTextAttribute(pack, "priceIcon");
            store.items.push_back(std::move(gem));
        }
        out.groups.push_back(std::move(store));
    }
    for (const pugi::xml_node offer : shop.child("Shields").children()) {
        if (offer.type() != pugi::node_element) continue;
        item_shield shield;
        shield.day = shopIntAttribute(offer, "day", 1);
        shield.cd = shopIntAttribute(offer, "cd", 1);
        shield.id = shopIntAttribute(offer, "id", 0);
        shield.info = shopKeyAttribute(offer, "info");
        shield.name = shopKeyAttribute(offer, "name");
        shield.price = shopIntAttribute(offer, "price", 0);
        shield.texture = shopTextAttribute(offer, "texture");
        out.shields.push_back(std::move(shield));
    }
    for (const pugi::xml_node offer : shop.child("Resources").children()) {
        if (offer.type() != pugi::node_element) continue;
        item_resource resource;
        resource.id = shopIntAttribute(offer, "id", 0);
        // An offer without a percent fills a tenth of the store.
        resource.percent = shopIntAttribute(offer, "percent", 10);
        resource.info = shopKeyAttribute(offer, "info");
        resource.name = shopKeyAttribute(offer, "name");
        resource.content = shopKeyAttribute(offer, "content");
        resource.texture = shopTextAttribute(offer, "texture");
        resource.type = shopKeyAttribute(offer, "type");
        out.resources.push_back(std::move(resource));
    }
    for (const pugi::xml_node tab : shop.child("Setbtn").children()) {
        if (tab.type() == pugi::node_element) out.tabIcons.push_back(shopTextAttribute(tab, "name"));
    }
}

void ShopState::loadCatalogue() {
    if (catalogueLoaded_) {
        // The catalogue outlives a closing of the shop, so shields left on their info face are
        // turned back for the next opening.
        for (item_shield& shield : catalogue_.shields) shield.showInfo = false;
        return;
    }
    kestrel::XmlFile file;
    // A failed load leaves catalogueLoaded_ false, so the next opening tries again.
    if (!file.load(kCatalogueFile)) return;
    // Read into a local first and moved over whole, so catalogue_ never holds half a file.
    Catalogue read;
    readCatalogue(file.document(), read);
    catalogue_ = std::move(read);
    catalogueLoaded_ = true;
}

// The hut's price by the number already built: half the table cost for the first, then the cost
// doubled with each hut up to eight times. A cost of 500 gives 250, 500, 1000, 2000 and 4000 for 0
// to 4 built, and stays at 4000 from there.
uint32_t ShopState::workerHutCost(uint32_t cost, int32_t built) {
    // Counts below one are taken as none (the count comes from the world, a bad one
    // must not reach the exponent).
    const double factor = built < 1 ? 0.5 : built < 5 ? std::ldexp(1.0, built - 1) : 8.0;
    const double price = std::trunc(double(cost) * factor);
    // A price beyond 32 bits is held at the maximum, as converting a larger double to uint32_t is
    // undefined.
    return price >= double(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max()
                                                                  : static_cast<uint32_t>(price);
}

// Works out how much an offer would add to a store and whether it can be bought. With a capacity
// of 1000 and 300 stored, the 10 percent offer adds 100, and the 100 percent offer is cut to the
// 700 still free.
void ShopState::computeResourceOffer(item_resource& offer, int64_t stored, int64_t capacity) {
    const int64_t free = capacity - stored;
    int64_t amount = int64_t(offer.percent) * capacity / 100;
    if (free < 1) {
        // In a full store the smaller offers stay on the page but can't be bought, while the
        // fill-up offer goes.
        if (offer.percent < 100) {
            offer.shown = true;
            offer.enabled = false;
        } else {
            offer.shown = false;
        }
    } else if (stored + amount > capacity) {
        // Only the 100 percent offer may be cut down to the free room. With 950 of 1000 stored, a
        // 10 percent offer would need 100 and is hidden, while the full one sells the last 50. An
        // empty store doesn't come here with 100 percent, since that amount fits exactly.
        amount = free;
        offer.shown = offer.percent == 100 && stored > 0;
        // A hidden offer keeps its old enabled flag, which isn't read until the offer is shown
        // again.
        offer.enabled = offer.shown ? true : offer.enabled;
    } else {
        offer.shown = true;
        offer.enabled = true;
    }
    offer.amount = static_cast<int32_t>(
        std::clamp<int64_t>(amount, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

float ShopState::barPercent(uint32_t amount, uint32_t capacity) {
    // No capacity reads as a full store, as the base view shows it.
    if (capacity == 0) return 100.0f;
    // Multiplied in 64 bits, since an amount of 50000000 times 100 no longer fits in 32. The
    // division drops the fraction, so 999 of 1000 reads as 99 and the bar is full only when the
    // store is; more than the capacity is held at 100.
    return static_cast<float>(std::min<uint64_t>(uint64_t(amount) * 100 / capacity, 100));
}

bool ShopState::openState(State_Action action) {
    wren::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    if (!BaseAppState::openState(action)) return false;
    // Comes after the base class has opened, because the table is added to root().
    createTableView();
    loadCatalogue();
    wren::ui::Widget* bar = find("btnSet");
    const std::pair<const char*, const char*> captions[] = {
        {"buildingResIcon", "TID_RES"},      {"buildingDecorationsIcon", "TID_DECORATIONS"},
        {"buildingArmyIcon", "TID_ARMY"},    {"buildingDefensesIcon", "TID_DEFENSES"},
        {"btn_res_icon", "TID_SHOP_TREASURE"}, {"btn_gems_icon", "TID_GEMS"},
        {"btn_shiled_icon", "TID_SHILED"}};
    for (const auto& [widgetName, text] : captions) screen::setText(child(child(bar, widgetName), "name"), screen::text(text));
    screen::setText(child(find("resourceScreen"), "tips"), screen::text("TID_STORE_LACK"));
    screen::setText(find("Label_Shop_title"), screen::text("TID_HOME_MENU_SHOP"));
    for (const std::string& icon : catalogue_.tabIcons) {
        if (auto* image = dynamic_cast<wren::ui::ImageView*>(child(bar, icon.c_str()))) {
            SceneIconMan::instance()->setWidgetIcon(image, shopTextId(icon.c_str()), GameWorld::instance().race());
        }
    }
    KeyBackController::instance()->addListener(this);
    ResouceVisitor::visitResouce(this, false);
    if (!root()) return false;
    // Registered once for the object's lifetime, however often the shop is opened, to match the
    // single removal in the destructor.
    if (!listening_) {
        kestrel::Kestrel::addUserEventListener(this);
        listening_ = true;
    }
    const std::pair<const char*, const char*> marks[] = {{"CornerMark.getBuildResMark", "buildingResIcon"},
                                                         {"CornerMark.getBuildDefenseMark", "buildingDefensesIcon"},
                                                         {"CornerMark.getBuildArmyMark", "buildingArmyIcon"},
                                                         {"CornerMark.getBuildDecorationsMark", "buildingDecorationsIcon"}};
    for (const auto& [function, widgetName] : marks) {
        const int32_t count = shopScriptInt(function, 0);
        // Without a new building, or without the script function, the tab's corner mark stays as
        // the layout has it.
        if (count == 0) continue;
        wren::ui::Widget* caption = child(bar, widgetName);
        if (wren::ui::Widget* mark = child(caption, "new")) {
            screen::setText(mark, intToString(count));
            mark->setVisible(true);
        }
        screen::setVisible(child(caption, "Image_bg"), true);
    }
    wireButtons();
    return true;
}

void ShopState::wireButtons() {
    // The action is copied into the listener, because this helper and the lambdas passed to it are
    // gone by the time a touch comes. Widgets the layout lacks are skipped.
    auto onEnded = [this](wren::ui::Widget* widget, std::function<void()> action) {
        if (!widget) return;
        widget->setTouchEnabled(true);
        widget->addTouchEventListener([this, action](wren::Ref*, wren::ui::Widget::TouchEventType type) {
            if (type != wren::ui::Widget::TouchEventType::ENDED) return;
            // Some actions close the shop, so it is held until the handler is done.
            screen::Held held(this);
            action();
        });
    };
    onEnded(find("closebutton_tag8"), [this] { closeByButton(); });
    // With no gem group in the catalogue the gem tab isn't wired and doesn't react.
    if (!catalogue_.groups.empty()) {
        wren::ui::Widget* gems = find("btn_gems");
        onEnded(gems, [this, gems] {
            selectTab(gems);
            switchItemType(ITEM_GEMS);
        });
    }
    wren::ui::Widget* resources = find("btn_res");
    onEnded(resources, [this, resources] {
        selectTab(resources);
        switchItemType(ITEM_RESOURCE);
    });
    wren::ui::Widget* shields = find("btn_shiled");
    onEnded(shields, [this, shields] {
        selectTab(shields);
        switchItemType(ITEM_SHIELD);
    });
    wren::ui::Widget* bar = find("btnSet");
    // The loop index is also the item type, so the tab array's order decides which page a tab
    // opens.
    for (int32_t type = 0; type < 4; ++type) {
        wren::ui::Widget* tab = child(bar, kShopCategoryTabs[type]);
        onEnded(tab, [this, tab, type] { onCategoryTab(tab, type); });
    }
    onEnded(find("Button_add_gems"), [this] {
        if (!FirstGuide::instance()->isRunning() && itemType_ != ITEM_GEMS) open(ITEM_GEMS);
    });
    // The bar only swallows touches that would reach the home base under it.
    onEnded(bar, [] {});
}

void ShopState::onCategoryTab(wren::ui::Widget* tab, int32_t type) {
    FirstGuide* guide = FirstGuide::instance();
    // guidedBuilding_ is 0 without a guide, 1 once the guide has asked for a tab's position, and
    // otherwise the id of the building to pick. With a building set, only the category the guide
    // wants is let through.
    if (guidedBuilding_ >= 2 && guide->getShopCategory() != type) return;
    selectTab(tab);
    // Decorations are no step of the guide, which matches getCategoryTabPosition having no
    // position for them.
    if (type != ITEM_BUILDING_DECORATIONS) guide->notifyShopCategory(type);
    // The guide may have closed the shop in answer, and then there is no page to switch.
    if (!isActive()) return;
    switchItemType(type);
}

void ShopState::closeByButton() {
    // Cleared before the guide is told, so a close it triggers in turn doesn't report a second
    // time. After a guided purchase touchBuilding has set it to 0 already, and no closing is
    // reported.
    if (guidedBuilding_ != 0) {
        guidedBuilding_ = 0;
        FirstGuide::instance()->notifyShopClosed();
    }
    if (owner()) owner()->closeState(this);
}

void ShopState::closeState(State_Action action) {
    // Undoes the setBackgroundActive(false) made in open.
    if (owner()) owner()->setBackgroundActive(true);
    // The widget pointers are dropped before the base class closes the layout they belong to. The
    // null tableView_ also tells onUserEvent and onUpdateResource that there is no page to
    // refresh.
    selectedTab_ = nullptr;
    KeyBackController::instance()->removeListener(this);
    GameController::instance().clearWidgetNodes();
    tableView_ = nullptr;
    // The name "_arrow_" is set when buildBuildingCell hangs the arrow on a card; an arrow that
    // was never moved there stays with its own parent.
    if (guideArrow_ && guideArrow_->getParent() && guideArrow_->getName() == "_arrow_") guideArrow_->removeFromParent();
    guideArrow_ = nullptr;
    BaseAppState::closeState(action);
}

// Opens the screen through the app and then shows the page for `type`. The app goes first, because
// the tabs, the title and the table exist only once the layout is open.
void ShopState::open(int32_t type) {
    AppGame* app = owner();
    if (!app) return;
    app->openState(kShopStateName, STATE_ACTION_NONE);
    // Opening can fail, and then nothing below has a layout to work on; the background is switched
    // off only after this test.
    if (!isActive() || !root()) return;
    app->setBackgroundActive(false);
    if (wren::ui::Widget* bar = find("btnSet")) {
        // The category bar belongs to the building pages. For goods it is moved one window width
        // to the left, out of view, rather than hidden.
        bar->setPositionX(type > ITEM_WORKER_HUT ? -wren::Director::getInstance()->getWinSize().width : 0.0f);
    }
    TextureController* textures = TextureController::instance();
    shopShowFrame(selectedTab_, textures->getShopMenuSelected(2));
    // The texture controller adds one to the tab's number: the building pages count
    // from one, the goods pages go as their own type.
    const std::string tab = textures->getShopMenuName(type <= ITEM_WORKER_HUT ? type : type - 1);
    // Remembered even when null: shopShowFrame accepts null, so a page without a tab needs no
    // special case.
    selectedTab_ = tab.empty() ? nullptr : find(tab.c_str());
    shopShowFrame(selectedTab_, textures->getShopMenuSelected(1));
    wren::ui::Widget* title = find("Label_Shop_title");
    screen::setText(title, screen::text("TID_HOME_MENU_SHOP"));
    if (type >= 0 && type <= ITEM_WORKER_HUT) screen::setText(title, screen::text("TID_HOME_MENU_BUILD"));
    switchItemType(type);
    // Done after the page is filled. Clones made later start out hidden and disabled like their
    // template, which is why cloneCellWidget turns both back on.
    for (const char* name : kShopTemplates) {
        if (wren::ui::Widget* cellTemplate = find(name)) {
            cellTemplate->setVisible(false);
            cellTemplate->setEnabled(false);
        }
    }
    if (wren::ui::Widget* bar = find("btnSet")) bar->setTouchEnabled(true);
}

// The old tab has to get its plain frame (2) before the new one gets the selected frame (1): if
// both are the same tab, the other order would leave it plain.
void ShopState::selectTab(wren::ui::Widget* tab) {
    TextureController* textures = TextureController::instance();
    shopShowFrame(selectedTab_, textures->getShopMenuSelected(2));
    shopShowFrame(tab, textures->getShopMenuSelected(1));
    selectedTab_ = tab;
}

// Shows the page for an item type. Each page sets up the position bar and the empty tip before the
// table is loaded, since the table's scroll reports move a cursor that depends on the card count.
void ShopState::switchItemType(int32_t type) {
    itemType_ = type;
    // Also lifts a lock left by turn(), whose last step doesn't come if its card goes away during
    // the turn.
    cellTouchEnabled_ = true;
    if (type >= ITEM_BUILDING_RES && type <= ITEM_WORKER_HUT) {
        std::vector<const IDatabaseObject*>& list = buildingLists_[type];
        if (type < ITEM_WORKER_HUT) {
            // Records are loaded on the first visit and kept for later ones; a list that came out
            // empty is tried again.
            if (list.empty()) loadCategoryRecords(kShopCategoryClass[type], list);
            // Only starting values: buildBuildingCell sets the real answer as each card is built.
            canBuild_.assign(list.size(), true);
        } else {
            if (list.empty()) {
                const DataCenter* data = GameWorld::instance().dateCenter();
                if (const IDatabaseObject* hut = data ? data->data(DataKeys::WorkerHut) : nullptr) list.push_back(hut);
            }
            canBuild_.assign(list.size(), false);
        }
        layoutCursorBar(static_cast<int32_t>(list.size()));
        showEmptyTip(list.empty());
        showBuildingList(list);
        return;
    }
    switch (type) {
    case ITEM_RESOURCE:
    case ITEM_ENERGY:
        layoutCursorBar(static_cast<int32_t>(catalogue_.resources.size()));
        showEmptyTip(catalogue_.resources.empty());
        showResourceList(type == ITEM_ENERGY);
        break;
    case ITEM_GEMS: {
        const std::vector<item_gem>* packs = firstGemGroup();
        layoutCursorBar(packs ? static_cast<int32_t>(packs->size()) : 0);
        showEmptyTip(!packs || packs->empty());
        showGemList();
        break;
    }
    case ITEM_SHIELD:
        layoutCursorBar(static_cast<int32_t>(catalogue_.shields.size()));
        showEmptyTip(catalogue_.shields.empty());
        showShieldList();
        callScriptFunction("Buy.initShiledCD");
        break;
    default: break;
    }
}

// A page with nothing on it says so, rather than leaving the player before a bare
// background.
void ShopState::showEmptyTip(bool empty) {
    // The tip is a widget of the layout; a layout without it shows nothing on an empty page.
    wren::ui::Widget* tip = find("emptyTab");
    if (!tip) return;
    if (empty) screen::setText(tip, screen::text("TID_SHOP_EMPTY_TAB"));
    tip->setVisible(empty);
}

void ShopState::onUpdateResource(uint32_t type, uint32_t amount, uint32_t capacity) {
    const char* text = nullptr;
    const char* bar = nullptr;
    if (type == shopMagicspringId()) {
        text = "me_magicspring";
        bar = "LoadingBar_me_magicspring";
    } else if (type == shopCrystalId()) {
        text = "me_crystal";
        bar = "LoadingBar_me_crystal";
    } else if (type == shopDiamondId()) {
        char digits[16];
        // An unsigned 32-bit number has at most ten digits, so it fits with its end mark.
        std::snprintf(digits, sizeof digits, "%u", amount);
        screen::setText(find("me_gem"), digits);
        return;
    } else {
        return;
    }
    screen::setText(find(text), formatThousands(amount));
    if (auto* loading = dynamic_cast<wren::ui::LoadingBar*>(find(bar))) loading->setPercent(barPercent(amount, capacity));
    // The resource page's offers are worked out from the stores: what fills them now.
    // The cards shown are filled again where they stand; only an offer that comes or
    // goes lays the page out anew.
    if (itemType_ == ITEM_RESOURCE && tableView_ && isActive()) {
        // The number of shown offers is taken before the refresh changes the flags. An equal count
        // means the cards can be filled again in place.
        const size_t shown = shownResourceCount();
        refreshResourceOffers();
        if (shownResourceCount() != shown) {
            tableView_->reloadData(true);
            return;
        }
        // The indices are copied first, because updating a cell can change the list of used cells
        // being walked.
        std::vector<ssize_t> indices;
        for (wren::extension::TableViewCell* cell : tableView_->getUsedCells()) indices.push_back(cell->getIndex());
        for (ssize_t index : indices) tableView_->updateCellAtIndex(index);
        tableView_->updateCentredCells();
    }
}

void ShopState::onKeyBack() {
    if (owner()) owner()->closeState(this);
}

bool ShopState::onUserEvent(kestrel::XEvent* event) {
    // The type is tested first, since the user data has a meaning only for user events. The shield
    // event is answered with true even while the shop is closed, as it stays registered then.
    if (event->m_type != kestrel::EVT_USER || event->m_data.m_user.m_u0 != kShieldCooldownsEvent) return false;
    // Rebuilding the cards makes buildShieldCell ask the scripts for each cooldown anew.
    if (isActive() && tableView_) tableView_->reloadData(true);
    return true;
}

// Gives the guide a point just above the middle of a tab, in the bar's own coordinates: a tab 100
// high is pointed at 40 above its position. Decorations, the other types and a missing tab give
// the zero vector and start no guiding.
wren::Vec2 ShopState::getCategoryTabPosition(int32_t category) {
    const char* name = category == ITEM_BUILDING_RES    ? "buildingRes"
                       : category == ITEM_BUILDING_ARMY ? "buildingArmy"
                       : category == ITEM_BUILDING_DEFENSES ? "buildingDefenses"
                                                            : nullptr;
    wren::ui::Widget* tab = name ? child(find("btnSet"), name) : nullptr;
    if (!tab) return wren::Vec2();
    // Marks that a guide is leading, with no building chosen yet; guideToItem replaces it with the
    // building's id.
    guidedBuilding_ = 1;
    return tab->getPosition() + wren::Vec2(0, 0.4f * tab->getContentSize().height);
}

// Called by the guide once it has chosen the building. The arrow is only stored and hidden here;
// buildBuildingCell moves it onto the matching card when that card is built.
void ShopState::guideToItem(int32_t buildingType, wren::ui::Widget* arrowBias) {
    guidedBuilding_ = static_cast<uint32_t>(buildingType);
    guideArrow_ = arrowBias;
    if (arrowBias) arrowBias->setVisible(false);
    wren::ui::Widget* bar = find("btnSet");
    // Keeps the player on the guided page. wireButtons makes the tabs touchable again at the next
    // opening.
    for (const char* name : kShopCategoryTabs) {
        if (wren::ui::Widget* tab = child(bar, name)) tab->setTouchEnabled(false);
    }
}

// ---- page geometry and the position bar ------------------------------------------------

void ShopState::createTableView() {
    // Starts with no size; showPage sets it from the page's template before any card is laid out.
    tableView_ = wren::extension::TableView::create(&itemSource_, wren::Size(0, 0));
    tableView_->setDirection(wren::extension::ScrollView::Direction::HORIZONTAL);
    tableView_->setCenteredMode(1);
    tableView_->setLocalZOrder(1000000);
    tableView_->setPosition(wren::Vec2(0, 0));
    root()->addChild(tableView_);
}

// Sizes the table for one kind of card, reloads it and, if asked, scrolls to a card. cellSize_
// must be set before the reload, since both cellSizeForTable and cloneCellWidget read it.
void ShopState::showPage(wren::ui::Widget* cellTemplate, int32_t centreIndex) {
    if (!tableView_) return;
    const float width = wren::Director::getInstance()->getWinSize().width;
    const wren::Size size = cellTemplate ? cellTemplate->getContentSize() : wren::Size(0, 0);
    // Leaves room above and below the card: a template of 300 by 400 gives cells of 300 by 440 in
    // a view 528 high.
    cellSize_ = wren::Size(size.width, size.height * 1.1f);
    tableView_->setViewSize(wren::Size(width, cellSize_.height * 1.2f));
    tableView_->setDataSource(&itemSource_);
    tableView_->setPosition(wren::Vec2(0, cellTemplate ? cellTemplate->getPositionY() : 0.0f));
    tableView_->setDelegate(&itemSource_);
    tableView_->reloadData(true);
    if (centreIndex > 0) {
        // Comes to a tenth of a card past the wanted card's left edge. With cards 300 wide and
        // index 2, d is 300 + 330 = 630, so a window 1136 wide is scrolled to 568 - 630 = -62.
        // Index 0, also used when nothing was found, doesn't scroll.
        const float d = float(centreIndex - 1) * cellSize_.width + 1.1f * cellSize_.width;
        if (d > 0.0001f) {
            tableView_->requestDecelerationAfterAnimatedScroll();
            tableView_->setContentOffset(wren::Vec2(width * 0.5f - d, 0), true);
        }
    }
}

wren::ui::Widget* ShopState::cloneCellWidget(wren::ui::Widget* cellTemplate) {
    wren::ui::Widget* widget = cellTemplate ? cellTemplate->clone() : nullptr;
    if (!widget) return nullptr;
    // The middle of the cell, whose size showPage set for this page.
    widget->setPosition(wren::Vec2(cellSize_.width * 0.5f, cellSize_.height * 0.5f));
    widget->setName("cloneCell");
    widget->setVisible(true);
    widget->setEnabled(true);
    return widget;
}

// Lays out the bar under the cards as two halves meeting at the middle of the window, with a total
// width of the card count plus two cursor widths.
void ShopState::layoutCursorBar(int32_t count) {
    wren::ui::Widget* left = find("progress_clip_left");
    wren::ui::Widget* right = find("progress_clip_right");
    wren::ui::Widget* cursor = find("cursor");
    if (!left || !right || !cursor) return;
    const float c = cursor->getContentSize().width;
    const float width = wren::Director::getInstance()->getWinSize().width;
    // With one card or none there is no position to show. cursorCount_ keeps its old value then,
    // but moveCursor stops at the hidden cursor.
    const bool shown = count >= 2;
    left->setVisible(shown);
    right->setVisible(shown);
    cursor->setVisible(shown);
    if (!shown) return;
    cursorCount_ = count;
    // With an odd count the extra width goes to the right half. For 5 cards and a cursor 40 wide,
    // half is 2, so the left part gets 40 * 3 = 120 and the right part 40 * 4 = 160.
    const int32_t half = count / 2;
    const float leftWidth = c * float(half + 1);
    const float rightWidth = c * float(half + count % 2 + 1);
    left->setContentSize(wren::Size(leftWidth, left->getContentSize().height));
    left->setPositionX(width * 0.5f - leftWidth);
    right->setContentSize(wren::Size(rightWidth, right->getContentSize().height));
    right->setPositionX(width * 0.5f);
    // Shifts the background inside its clip so that its far end is the part in view: 600 wide in a
    // clip of 160, it goes to -440.
    if (wren::ui::Widget* bg = child(right, "bg")) bg->setPositionX(rightWidth - bg->getContentSize().width);
}

void ShopState::moveCursor(float x) {
    wren::ui::Widget* cursor = find("cursor");
    wren::ui::Widget* left = find("progress_clip_left");
    wren::ui::Widget* right = find("progress_clip_right");
    // A zero cell width or count would divide by zero below, which can happen before the first
    // page is shown.
    if (!cursor || !left || !right || !cursor->isVisible() || cursorCount_ < 1 || cellSize_.width <= 0) return;
    const float c = cursor->getContentSize().width;
    // The room the cursor can travel: both halves less one cursor width at each end, so 120 + 160
    // - 80 = 200 for 5 cards and a cursor of 40.
    const float span = left->getContentSize().width + right->getContentSize().width - 2 * c;
    // Scales the scroll position to that room. With 5 cards of 300, the full way is 300 * 5 * 0.9
    // = 1350, so a position of 675 puts the cursor halfway, 100 past its start.
    cursor->setPositionX(left->getPositionX() + c + x / (cellSize_.width * float(cursorCount_) * 0.9f) * span);
}

// Hides the parts that would lie behind the info text. Whatever is hidden here must be brought
// back in showNormalFace, and parts that aren't always visible need their tag set before this
// runs.
void ShopState::showInfoFace(wren::ui::Widget* widget) {
    if (itemType_ == ITEM_SHIELD) {
        for (const char* name : {"num_gems", "texture", "info_button", "gems_icon", "reBuy"}) {
            screen::setVisible(child(widget, name), false);
        }
    } else if (itemType_ <= ITEM_WORKER_HUT) {
        for (const char* name : {"info_button", "time", "Image_time", "costres", "res_icon", "num_yet", "texture"}) {
            screen::setVisible(child(widget, name), false);
        }
    }
    screen::setVisible(child(widget, "info_content"), true);
    screen::setVisible(child(widget, "bg_guang"), false);
    screen::setVisible(child(widget, "bg_shiban"), false);
}

// The reverse of showInfoFace. Parts that show only in some states come back by their tag, as this
// method doesn't know the building's count or the shield's cooldown.
void ShopState::showNormalFace(wren::ui::Widget* widget) {
    if (itemType_ == ITEM_SHIELD) {
        for (const char* name : {"num_gems", "texture", "info_button", "gems_icon"}) {
            screen::setVisible(child(widget, name), true);
        }
        if (wren::ui::Widget* again = child(widget, "reBuy")) again->setVisible(again->getTag() == 1);
    } else if (itemType_ <= ITEM_WORKER_HUT) {
        for (const char* name : {"info_button", "costres", "res_icon", "texture"}) screen::setVisible(child(widget, name), true);
        for (const char* name : {"time", "Image_time", "num_yet"}) shopShowByTag(child(widget, name));
    }
    screen::setVisible(child(widget, "info_content"), false);
    screen::setVisible(child(widget, "bg_guang"), true);
    screen::setVisible(child(widget, "bg_shiban"), true);
}

// ---- the building pages --------------------------------------------------------------

void ShopState::loadCategoryRecords(int32_t classIndex, std::vector<const IDatabaseObject*>& list) {
    // Without the data centre the list stays empty, and switchItemType asks again at the next
    // visit.
    const DataCenter* data = GameWorld::instance().dateCenter();
    if (!data) return;
    for (uint32_t id : data->idsOfClass(classIndex)) {
        // An id without a record is logged and left out, so the page can rely on non-null entries.
        if (const IDatabaseObject* record = data->data(id)) {
            list.push_back(record);
        } else {
            kestrel::Logger::instance()->info(kShopKestrelTag, "load shop database fail.");
        }
    }
}

void ShopState::showBuildingList(const std::vector<const IDatabaseObject*>& list) {
    // Lets go of the preview nodes put on the previous page's cards before new cards take their
    // place.
    GameController::instance().clearWidgetNodes();
    itemSource_.setDataBase(&list);
    int32_t centre = 0;
    if (guidedBuilding_ != 0) {
        // Looks for the guide's building, so that its card is scrolled into view and gets the
        // arrow. If it isn't in this list, the page stays at its start.
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i]->id() == guidedBuilding_) {
                centre = static_cast<int32_t>(i);
                break;
            }
        }
    }
    showPage(find("buildingScreen"), centre);
}

// Fills a new or reused card from a record and notes in canBuild_[idx] whether it may be built,
// which touchBuilding reads later. A reused card carries the look of its last building, so both
// branches of each choice have to set the widgets.
wren::ui::Widget* ShopState::buildBuildingCell(const IDatabaseObject* record, size_t idx, wren::ui::Widget* widget,
                                              bool infoFace) {
    if (!record) return widget;
    if (!widget) {
        wren::ui::Widget* cellTemplate = find("buildingScreen");
        // Hidden on the template before cloning, so new cards start without the info text,
        // decorations included, which go through neither face method.
        screen::setVisible(child(cellTemplate, "info_content"), false);
        widget = cloneCellWidget(cellTemplate);
        if (!widget) return nullptr;
    }
    GameWorld& world = GameWorld::instance();
    const uint32_t id = record->id();
    const bool decoration = record::id(record::cell(record, DataKeys::Class, 0)) == shopDecorationsId();
    screen::setText(child(widget, "name"), shopRecordText(record, DataKeys::NameTID));
    const int32_t seconds = record::toInt(record, DataKeys::BuildingTime, 0);
    wren::ui::Widget* time = child(widget, "time");
    wren::ui::Widget* timeImage = child(widget, "Image_time");
    screen::setVisible(time, false);
    screen::setVisible(timeImage, true);
    screen::setText(child(timeImage, "Label_time"), seconds != 0 ? formatTimeSpan(seconds) : screen::text("TID_NOTHING"));
    const int32_t count = world.builtNum(id);
    const double tableCost = record::number(record, DataKeys::BuildingCost, 0);
    // The table holds a double; it is brought into the range of uint32_t first, because converting
    // a value outside it is undefined.
    uint32_t cost = tableCost <= 0 ? 0
                    : tableCost >= double(std::numeric_limits<uint32_t>::max())
                        ? std::numeric_limits<uint32_t>::max()
                        : static_cast<uint32_t>(tableCost);
    if (id == DataKeys::WorkerHut) cost = workerHutCost(cost, count);
    wren::ui::Widget* price = child(widget, "costres");
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", cost);
    screen::setText(price, digits);
    const uint32_t resource = record::id(record::cell(record, DataKeys::BuildingResouce, 0));
    wren::ui::Widget* resourceIcon = child(widget, "res_icon");
    shopShowFrame(resourceIcon, TextureController::instance()->getRes(resource));
    const int64_t owned = shopScriptIntOf("ResouceMgr.getResouceWithId", resource);
    // Compared in 64 bits, since the cost is unsigned and may be above the largest int32_t. A
    // building the player can't afford is only marked red; it stays buildable here.
    shopSetColour(price, owned < int64_t(cost) ? kShopShortColour : kShopPlainColour);
    if (!decoration) screen::setText(child(widget, "info_content"), shopRecordText(record, DataKeys::InfoTID));
    const int32_t hall = shopTownHallLevel();
    // Decorations have their limit from the scripts, other buildings from the world. The world
    // counts town hall levels from one and the hall's own level from zero, hence the + 1.
    const int32_t limit = decoration ? shopScriptIntOf("DecorationsLimit.maxCanBuildNum", id) : world.canbuildMaxNum(id, hall + 1);
    if (wren::ui::Widget* picture = child(widget, "texture")) {
        // Hides the picture's own image so that only the preview node added below shows. The test
        // against the picture itself keeps the widget, and with it the preview, from turning
        // transparent.
        if (wren::Node* renderer = picture->getVirtualRenderer(); renderer && renderer != picture) renderer->setOpacity(0);
        if (kestrel::Node2D* node = GameController::instance().objectPreviewNode(record)) {
            GameController::instance().addNodeToWidget(picture, node, false, 1.0f);
        }
    }
    if (idx >= canBuild_.size()) canBuild_.resize(idx + 1, false);
    wren::ui::Widget* yet = child(widget, "num_yet");
    // With 2 built and a limit of 3 the card shows " 2/3" after its caption and may be built; at 3
    // of 3 it takes the other branch and shows the reason instead.
    if (count < limit) {
        canBuild_[idx] = true;
        screen::setText(yet, screen::text("TID_SHOP_YET_NUM") + formatChecked(" %d/%d", {count, limit}));
        screen::setVisible(yet, true);
    } else {
        canBuild_[idx] = false;
        screen::setVisible(yet, false);
        std::string reason;
        // None built and yet no room means the player's level is too low; one or more built means
        // the limit is reached.
        if (decoration && count < 1) {
            reason = screen::format("TID_SHOP_EXP_LV", {shopScriptIntOf("DecorationsLimit.canBuildLv", id)});
        } else if (decoration) {
            reason = screen::text("TIP_SHOP_BUILDING_FULL");
            shopSetColour(price, kShopFullColour);
        } else {
            const int32_t level = world.unlockTownHallLevel(id, hall + 1);
            // A negative level means no further town hall level allows another one, so the limit
            // is final.
            if (level < 0) {
                reason = screen::text("TIP_SHOP_BUILDING_FULL");
                shopSetColour(price, kShopFullColour);
            } else if (world.race() == 1 || world.race() == 2) {
                reason = screen::format(world.race() == 1 ? "TID_SHOP_BUILDING_TIPS" : "TID_SHOP_ORC_BUILDING_TIPS",
                                        {int64_t(level) + 1});
            }
        }
        // The time label doubles as the place for the reason, so the picture with the building
        // time makes way for it.
        screen::setText(time, reason);
        screen::setVisible(time, true);
        screen::setVisible(timeImage, false);
    }
    wren::ui::Widget* info = child(widget, "info_button");
    // The picture and the button are treated apart from the card. Both looks are set explicitly,
    // because a reused card may have been grey.
    for (wren::ui::Widget* part : {widget, resourceIcon, info}) {
        if (!part) continue;
        if (canBuild_[idx]) {
            BaseAppState::normalWidget(part);
        } else {
            BaseAppState::grayWidget(part);
        }
    }
    // Stores what is visible now for showNormalFace. It has to come before the faces below, since
    // showInfoFace hides these parts.
    for (wren::ui::Widget* part : {time, timeImage, yet}) {
        if (part) part->setTag(part->isVisible() ? 1 : 0);
    }
    // Without a visible info button tableCellTouched can't turn a decoration over, so decorations
    // need no face calls.
    screen::setVisible(info, !decoration);
    widget->setOpacity(255);
    if (!decoration) {
        if (infoFace) {
            showInfoFace(widget);
        } else {
            showNormalFace(widget);
        }
    }
    if (guidedBuilding_ != 0 && guideArrow_) {
        if (id == guidedBuilding_) {
            // Keeps the arrow alive between leaving its old parent and joining the card, which
            // holds it from then on.
            guideArrow_->retain();
            guideArrow_->removeFromParent();
            widget->addChild(guideArrow_, 100);
            guideArrow_->release();
            // The mark by which closeState knows that the arrow hangs on a card and has to be
            // taken off.
            guideArrow_->setName("_arrow_");
            guideArrow_->setPosition(wren::Vec2(cellSize_.width * 0.75f, cellSize_.height * 0.65f));
            FirstGuide::instance()->pointArrowBiasAt(guideArrow_->getPosition());
        } else if (guideArrow_->getParent() == widget) {
            guideArrow_->removeFromParent();
        }
    }
    return widget;
}

// Starts placing a building, or tells the player why not. Returns true only when the building was
// handed to the game controller; the caller then closes the shop.
bool ShopState::touchBuilding(const IDatabaseObject* record, size_t idx) {
    if (shopWaitsForDefence()) {
        shopFlaggedTip(screen::text("TID_FIGHT"));
        return false;
    }
    GameWorld& world = GameWorld::instance();
    const uint32_t id = record->id();
    // Uses the answer noted when the card was built. An index without an entry counts as not
    // buildable.
    if (idx < canBuild_.size() && canBuild_[idx]) {
        if (guidedBuilding_ != 0) {
            FirstGuide* guide = FirstGuide::instance();
            // During the guide only its target building can be chosen; others are ignored without
            // a tip.
            if (id != static_cast<uint32_t>(guide->getTargetType())) return false;
            guide->notifyShopItemChosen(static_cast<int32_t>(id));
            // Ends the guided state here, so the close that follows isn't reported to the guide as
            // the player leaving the shop.
            guidedBuilding_ = 0;
        }
        GameController::instance().doOperation(OP_TRY_BUILDING, id, nullptr);
        return true;
    }
    // From here the building can't be built, and the tip gives the same reason as the card.
    if (record::id(record::cell(record, DataKeys::Class, 0)) == shopDecorationsId()) {
        if (world.builtNum(id) > 0) {
            shopFlaggedTip(screen::text("TIP_SHOP_BUILDING_FULL"));
        } else {
            shopFlaggedTip(screen::format("TID_SHOP_EXP_LV", {shopScriptIntOf("DecorationsLimit.canBuildLv", id)}));
        }
        return false;
    }
    const int32_t level = world.unlockTownHallLevel(id, shopTownHallLevel() + 1);
    if (level < 0) {
        shopFlaggedTip(screen::text("TIP_SHOP_BUILDING_FULL"));
    } else {
        shopFlaggedTip(screen::format(world.race() == 1 ? "TID_SHOP_BUILDING_TIPS" : "TID_SHOP_ORC_BUILDING_TIPS",
                                  {int64_t(level) + 1}));
    }
    return false;
}

// ---- the goods pages -------------------------------------------------------------------

size_t ShopState::shownResourceCount() const {
    return static_cast<size_t>(std::count_if(catalogue_.resources.begin(), catalogue_.resources.end(),
                                             [](const item_resource& offer) { return offer.shown; }));
}

// Turns a position among the shown offers into the offer. With the second of three offers hidden,
// index 1 gives the third. Null when the index is past the last shown one.
ShopState::item_resource* ShopState::shownResource(size_t idx) {
    for (item_resource& offer : catalogue_.resources) {
        if (!offer.shown) continue;
        if (idx-- == 0) return &offer;
    }
    return nullptr;
}

const std::vector<ShopState::item_gem>* ShopState::firstGemGroup() const {
    return catalogue_.groups.empty() ? nullptr : &catalogue_.groups.front().items;
}

// Brings amounts, prices and texts up to date in place. The list itself doesn't change size, so a
// reference such as the one touchResource holds stays valid when a purchase leads back here.
void ShopState::refreshResourceOffers() {
    for (item_resource& offer : catalogue_.resources) {
        if (offer.type == shopEnergyId()) {
            int32_t value = 0;
            // Energy has no store to fill: its amount, price and remaining purchases come from the
            // scripts, and its shown and enabled flags aren't touched. Amount and price change
            // only when the scripts answer.
            if (callScriptForInt("Energy.getEveryMax", value)) {
                offer.amount = value;
                offer.contentText = formatChecked(shopIdText(offer.content), {value});
            }
            callScriptForInt("Energy.caclCanBuyTimes", offer.buyTimes);
            int32_t gems = 0;
            if (callScriptForInt("Energy.caclGemNum", gems)) offer.gems = static_cast<uint32_t>(gems);
            continue;
        }
        const int32_t stored = shopScriptIntOf("ResouceMgr.getResouceWithId", offer.type);
        const int32_t capacity = shopScriptIntOf("ResouceMgr.getResouceCapsWithId", offer.type);
        // Has to run before the text and the price, which both use the amount it sets.
        computeResourceOffer(offer, stored, capacity);
        offer.contentText = formatChecked(shopIdText(offer.content), {offer.amount});
        const int32_t gems =
            shopScriptInt("FuncUtil.resourceToGems", 1, [&](kestrel::ScriptSystem& s) { s.pushInt(offer.amount); }, 0);
        // A negative answer would turn into a huge price as an unsigned number, so it is raised to
        // 0.
        offer.gems = static_cast<uint32_t>(std::max(gems, 0));
    }
}

void ShopState::showResourceList(bool focusEnergy) {
    // The table asks for the number of shown offers when it reloads, so the flags must be current
    // before showPage.
    refreshResourceOffers();
    itemSource_.setKind(ShopItemSource::kResources);
    int32_t centre = 0;
    if (focusEnergy) {
        // Counts only shown offers, because the table's index does too: with one shown and one
        // hidden offer before it, energy is at 1.
        int32_t shown = 0;
        for (const item_resource& offer : catalogue_.resources) {
            if (!offer.shown) continue;
            if (offer.type == shopEnergyId()) {
                centre = shown;
                break;
            }
            ++shown;
        }
    }
    showPage(find("resourceScreen"), centre);
}

wren::ui::Widget* ShopState::buildResourceCell(size_t idx, wren::ui::Widget* widget) {
    item_resource* offer = shownResource(idx);
    // The offer may have gone since the table was counted; the card is then left as it was.
    if (!offer) return widget;
    if (!widget) widget = cloneCellWidget(find("resourceScreen"));
    if (!widget) return nullptr;
    screen::setText(child(widget, "title"), shopIdText(offer->name));
    wren::ui::Widget* price = child(widget, "num_gems");
    // Held at the largest int32_t, since the unsigned price would come out negative beyond it.
    screen::setText(price, intToString(static_cast<int32_t>(std::min<uint32_t>(offer->gems, INT32_MAX))));
    shopSetColour(price, int64_t(shopPlayerGems()) < int64_t(offer->gems) ? kShopShortColour : kShopPlainColour);
    screen::setText(child(widget, "content"), offer->contentText);
    if (auto* picture = dynamic_cast<wren::ui::ImageView*>(child(widget, "texture"))) {
        if (offer->type == shopMagicspringId()) {
            SceneIconMan::instance()->setWidgetIcon(picture, shopTextId(offer->texture.c_str()));
        } else if (!offer->texture.empty()) {
            picture->loadTexture(offer->texture, wren::ui::Widget::TextureResType::PLIST);
        }
        const wren::Size size = picture->getVirtualRendererSize();
        // The test avoids dividing by zero when the picture has no image yet.
        if (size.height > 0) picture->setScale(0.8f * size.width / size.height, 0.8f);
    }
    wren::ui::Widget* tips = child(widget, "tips");
    // A full store: the card goes grey with the reason in red, and touchResource ignores it by the
    // same flag.
    if (!offer->enabled) {
        BaseAppState::grayWidget(widget);
        screen::setText(tips, screen::text("TID_STORE_LACK"));
        shopSetColour(tips, kShopShortColour);
        screen::setVisible(tips, true);
        return widget;
    }
    BaseAppState::normalWidget(widget);
    screen::setVisible(tips, false);
    // Only energy has a limit on purchases; a negative number shows no count at all.
    if (offer->type != shopEnergyId() || offer->buyTimes < 0) return widget;
    // Looks disabled, but the offer stays enabled, so a touch still reaches touchResource and is
    // answered with a tip.
    if (offer->buyTimes == 0) {
        screen::setText(tips, screen::text("TID_VIP_MORE_STRENGTH"));
        if (wren::ui::Widget* icon = child(widget, "gems_icon")) BaseAppState::grayWidget(icon);
        BaseAppState::grayWidget(widget);
    } else if (offer->buyTimes == 1) {
        screen::setText(tips, screen::text("TID_BUY_ENERGY_ONCE"));
    } else if (offer->buyTimes == 2) {
        screen::setText(tips, screen::text("TID_BUY_ENERGY_TWICE"));
    } else {
        screen::setText(tips, screen::format("TID_BUY_MORE_STRENGTH", {offer->buyTimes}));
    }
    shopSetColour(tips, kShopPlainColour);
    screen::setVisible(tips, true);
    return widget;
}

void ShopState::touchResource(item_resource& offer) {
    if (shopWaitsForDefence()) {
        shopFlaggedTip(screen::text("TID_FIGHT"));
        return;
    }
    // Goods can't be bought while the guide is leading the player to a building.
    if (guidedBuilding_ != 0 || !offer.enabled) return;
    if (offer.type != shopEnergyId()) {
        // The count given must match the values pushed, and their order is the scripts' argument
        // order: type, amount and price here, but price before amount for energy below.
        callScriptWith("Buy.buyRes", 3, [&](kestrel::ScriptSystem& s) {
            s.pushUInt(offer.type);
            s.pushInt(offer.amount);
            s.pushUInt(offer.gems);
        });
    } else if (offer.buyTimes != 0) {
        callScriptWith("Buy.BuyPow", 2, [&](kestrel::ScriptSystem& s) {
            s.pushUInt(offer.gems);
            s.pushInt(offer.amount);
        });
    } else {
        shopFlaggedTip(screen::text("TID_BUY_STRENGTH"));
    }
}

void ShopState::showShieldList() {
    itemSource_.setKind(ShopItemSource::kShields);
    showPage(find("shiledScreen"), 0);
}

// Fills a shield card and updates canBuy from the scripts' cooldown, so the card has to be built
// before touchShield can judge a touch.
wren::ui::Widget* ShopState::buildShieldCell(size_t idx, wren::ui::Widget* widget) {
    if (idx >= catalogue_.shields.size()) return widget;
    item_shield& shield = catalogue_.shields[idx];
    if (!widget) widget = cloneCellWidget(find("shiledScreen"));
    if (!widget) return nullptr;
    screen::setText(child(widget, "title"), shopIdText(shield.name));
    wren::ui::Widget* price = child(widget, "num_gems");
    screen::setText(price, intToString(shield.price));
    shopSetColour(price, shopPlayerGems() < shield.price ? kShopShortColour : kShopPlainColour);
    screen::setText(child(widget, "info_content"), shopIdText(shield.info));
    shopShowFrame(child(widget, "texture"), shield.texture);
    const int32_t cooldown = shopScriptInt(
        "Buy.getShiledCD", 2,
        [&](kestrel::ScriptSystem& s) {
            // The scripts count shields from one, the catalogue from zero.
            s.pushUInt(static_cast<uint32_t>(idx + 1));
            s.pushInt(shield.cd);
        },
        0);
    wren::ui::Widget* again = child(widget, "reBuy");
    // A cooldown that has run out makes the shield buyable again in the same run.
    if (cooldown < 1) shield.canBuy = true;
    if (cooldown < 1 || shield.showInfo) {
        if (again) {
            again->setVisible(false);
            again->setTag(0);
        }
    } else {
        shield.canBuy = false;
        if (again) {
            again->setVisible(true);
            screen::setText(again, screen::text("TID_REBUY") + formatTimeSpan(cooldown));
            // Lets showNormalFace, called below, show the waiting time again; with tag 0 it would
            // hide it.
            again->setTag(1);
        }
    }
    widget->setOpacity(255);
    if (shield.showInfo) {
        showInfoFace(widget);
    } else {
        showNormalFace(widget);
    }
    // Both looks are set, because a reused card may come from a shield in the other state.
    if (shield.canBuy) {
        BaseAppState::normalWidget(widget);
    } else {
        BaseAppState::grayWidget(widget);
    }
    return widget;
}

void ShopState::touchShield(item_shield& shield) {
    if (shopWaitsForDefence()) {
        shopFlaggedTip(screen::text("TID_FIGHT"));
        return;
    }
    // canBuy is false while the cooldown runs, and nothing is bought during the guide.
    if (guidedBuilding_ != 0 || !shield.canBuy) return;
    // An own copy, so the text handed to the script doesn't depend on the text table during the
    // call.
    const std::string name = shopIdText(shield.name);
    callScriptWith("Buy.buyShiled", 3, [&](kestrel::ScriptSystem& s) {
        s.pushInt(shield.day);
        s.pushUInt(static_cast<uint32_t>(shield.price));
        s.pushString(name.c_str());
    });
}

// Gem packs are paid with real money through the device's store; this game has no
// store to pay in, and says so rather than taking the touch silently.
void ShopState::touchGemPack() { shopFlaggedTip(screen::text("TID_SHOP_NO_PAYMENT")); }

void ShopState::showGemList() {
    itemSource_.setKind(ShopItemSource::kGems);
    wren::ui::Widget* cellTemplate = find("gemsScreen");
    const std::vector<item_gem>* packs = firstGemGroup();
    // The price icon is put on the template before the page loads, so the cards cloned from it
    // carry it. The first pack's icon serves for all of them.
    if (auto* money = dynamic_cast<wren::ui::ImageView*>(child(cellTemplate, "Image_money"))) {
        if (packs && !packs->empty() && !packs->front().priceIcon.empty()) money->loadTexture(packs->front().priceIcon);
        money->setVisible(true);
    }
    showPage(cellTemplate, 0);
}

wren::ui::Widget* ShopState::buildGemCell(size_t idx, wren::ui::Widget* widget) {
    const std::vector<item_gem>* packs = firstGemGroup();
    // Leaves a reused card as it is, or the cell empty, when there is no pack for this index.
    if (!packs || idx >= packs->size()) return widget;
    const item_gem& pack = (*packs)[idx];
    if (!widget) widget = cloneCellWidget(find("gemsScreen"));
    if (!widget) return nullptr;
    screen::setText(child(widget, "name"), shopIdText(pack.name));
    screen::setText(child(widget, "num_gems"), intToString(pack.num));
    shopShowFrame(child(widget, "texture"), pack.texture);
    char price[64];
    // Prints two decimals, so 5 becomes "5.00". Prices were clamped to the float range on reading,
    // whose longest value in this form has 43 characters and fits.
    std::snprintf(price, sizeof price, "%0.2f", double(pack.price));
    screen::setText(child(widget, "Label_cost"), price);
    BaseAppState::normalWidget(widget);
    return widget;
}
