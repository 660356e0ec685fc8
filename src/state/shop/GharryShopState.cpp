/*
 * Shows a merchant's goods as rows in a list, with the scripts deciding what appears. openState
 * prepares the hidden layout, registers the listeners and calls the script, which fills the screen
 * through onRecieveItem and updateFreshTime and reveals it with notifyShow. Touches go back as
 * plain numbers: a row's index for buying, the refresh button's tag for refreshing. open_ guards
 * the script calls and records that the listeners are registered, and closeShop undoes both.
 */
#include "src/state/shop/GharryShopState.h"

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/script/ScriptCall.h"
#include "src/ui/ScreenWidgets.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using screen::child;

// The scripts' text answer for the arguments; empty without the function.
template <typename Push>
std::string merchantScriptText(const char* function, int arguments, Push&& push) {
    // The push callback must put exactly as many values on the script's stack as arguments says;
    // the 1 in the call is the single text read back.
    std::string text;
    callScriptWith(function, arguments, 1, std::forward<Push>(push),
                   [&](kestrel::ScriptSystem& s) { text = s.popString(); });
    return text;
}

void merchantShowFrame(wren::ui::Widget* widget, const std::string& frame) {
    // A widget that is no image, or an empty frame name from a missing script function, leaves the
    // picture as it was.
    if (auto* image = dynamic_cast<wren::ui::ImageView*>(widget); image && !frame.empty()) {
        image->loadTexture(frame, wren::ui::Widget::TextureResType::PLIST);
    }
}

}  // namespace

GharryShopState::GharryShopState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {}

GharryShopState::~GharryShopState() {
    // closeShop has already removed the listeners when open_ is false; this covers a screen
    // destroyed while still open.
    if (open_) {
        KeyBackController::instance()->removeListener(this);
        kestrel::Kestrel::removeUserEventListener(this);
    }
}

wren::ui::Widget* GharryShopState::find(const char* name) const {
    return root() ? wren::ui::findWidgetByName(root(), name) : nullptr;
}

bool GharryShopState::openState(State_Action action) {
    wren::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    if (!BaseAppState::openState(action)) return false;
    // Stays hidden until the script calls notifyShow, so the player doesn't see a half-filled
    // list.
    root()->setVisible(false);
    KeyBackController::instance()->addListener(this);
    kestrel::Kestrel::addUserEventListener(this);
    open_ = true;
    auto onEnded = [this](wren::ui::Widget* widget, void (GharryShopState::*action)(wren::ui::Widget*)) {
        if (!widget) return;
        widget->setTouchEnabled(true);
        widget->addTouchEventListener([this, action](wren::Ref* sender, wren::ui::Widget::TouchEventType type) {
            if (type != wren::ui::Widget::TouchEventType::ENDED) return;
            // The handler may close the shop, so the screen is held until it returns.
            screen::Held held(this);
            (this->*action)(dynamic_cast<wren::ui::Widget*>(sender));
        });
    };
    onEnded(find("window_close"), &GharryShopState::closeFromWidget);
    onEnded(find("cover"), &GharryShopState::closeFromWidget);
    onEnded(find("btn_fresh"), &GharryShopState::fresh);
    // The buy buttons get their listeners before any row is cloned from the template;
    // onRecieveItem attaches none of its own.
    onEnded(find("Button"), &GharryShopState::buy);
    onEnded(find("btn_discount"), &GharryShopState::buy);
    itemTemplate_ = find("listItem");
    if (itemTemplate_) {
        itemTemplate_->setVisible(false);
        // Both buttons start hidden, and onRecieveItem shows the one that fits the goods.
        screen::setVisible(child(itemTemplate_, "Button"), false);
        screen::setVisible(child(itemTemplate_, "btn_discount"), false);
    }
    itemList_ = dynamic_cast<wren::ui::ListView*>(find("list"));
    // Rows left in the layout would shift the indices that buy sends to the scripts.
    if (itemList_) itemList_->removeAllItems();
    screen::setText(find("title"), screen::text("TID_GHARRY_SHOP_TITLE"));
    screen::setText(find("label_fresh"), screen::text("TID_GHARRY_SHOP_TIME"));
    if (wren::ui::Widget* fresh = find("btn_fresh")) {
        // The button stays blank until updateFreshTime knows whether a refresh is free or has a
        // price.
        screen::setText(fresh, "");
        screen::setVisible(child(fresh, "icon"), false);
        screen::setVisible(child(fresh, "cost"), false);
    }
    // Called last, because the script may answer at once with onRecieveItem, which needs open_,
    // the template and the list to be set. It may also call closeShop, hence the hold.
    retain();
    callScriptWithObject("GharryShopMgr.showGharryShop", "GharryShopState", this);
    release();
    return true;
}

void GharryShopState::notifyShow() {
    if (!open_ || !root()) return;
    root()->setVisible(true);
    if (itemList_) itemList_->refreshView();
}

// Switches the refresh button between paid and free. With "01:20" and cost 5 the countdown shows,
// the price text is formatted with 5 and the tag becomes 1; with a null text the countdown and
// price are hidden and the tag becomes 0.
void GharryShopState::updateFreshTime(const char* timeLeft, int32_t cost) {
    if (!open_) return;
    const bool counting = timeLeft != nullptr;
    for (const char* name : {"Image_44", "label_fresh", "fresh_time"}) screen::setVisible(find(name), counting);
    wren::ui::Widget* fresh = find("btn_fresh");
    if (counting) {
        screen::setText(find("fresh_time"), timeLeft);
        screen::setText(fresh, "");
        // The tag is what fresh passes to the script, so it must change together with the button's
        // look.
        if (fresh) fresh->setTag(1);
        if (wren::ui::Widget* price = child(fresh, "cost")) {
            price->setVisible(true);
            screen::setText(price, screen::format("TID_SHUAXIN", {cost}));
        }
        if (wren::ui::Widget* icon = child(fresh, "icon")) {
            icon->setVisible(true);
            merchantShowFrame(icon, "gems.png");
        }
    } else {
        screen::setText(fresh, screen::text("TID_GHARRY_SHOP_FRESH_FREE"));
        if (fresh) fresh->setTag(0);
        screen::setVisible(child(fresh, "cost"), false);
        screen::setVisible(child(fresh, "icon"), false);
    }
}

// Adds one row at the end of the list. The order of these calls matters, since buy identifies
// goods only by their row.
void GharryShopState::onRecieveItem(uint32_t itemId, int32_t count, uint32_t costType, int32_t preCost,
                                    bool discount, int32_t cost) {
    if (!open_ || !itemTemplate_ || !itemList_) return;
    wren::ui::Widget* item = itemTemplate_->clone();
    if (!item) return;
    merchantShowFrame(child(item, "res_icon"), merchantScriptText("GharryShopMgr.getIcon", 2, [&](kestrel::ScriptSystem& s) {
                  s.pushUInt(itemId);
                  s.pushInt(count);
              }));
    screen::setText(child(item, "res_name"),
                    merchantScriptText("GharryShopMgr.getText", 1, [&](kestrel::ScriptSystem& s) { s.pushUInt(itemId); }));
    // Hashed once and kept. The spelling is part of the id: written differently it would give
    // another hash, and these goods would be counted in pieces instead of days.
    static const uint32_t shieldId = kestrel::HashString("shiled").id();
    std::string amount;
    if (itemId != shieldId) {
        // A count of 3 reads "x3" here; in the other branch 1 takes the singular day text and 3
        // the plural one.
        amount = formatChecked("x%d", {count});
    } else {
        amount = screen::format(count == 1 ? "TID_BUY_DAY" : "TID_BUY_DAYS", {count});
    }
    screen::setText(child(item, "res_num"), amount);
    wren::ui::Widget* buyButton = child(item, discount ? "btn_discount" : "Button");
    screen::setVisible(child(item, discount ? "Button" : "btn_discount"), false);
    screen::setVisible(buyButton, true);
    if (discount) {
        screen::setText(child(buyButton, "label"), screen::text("TID_DISCOUNT"));
        wren::ui::Widget* old = child(buyButton, "pre_cost_num");
        screen::setText(old, formatChecked("%d", {preCost}));
        if (wren::ui::Widget* line = child(buyButton, "line"); line && old) {
            // The line is made as wide as the old price and keeps its own height: over a price 48
            // wide, a line of 10 by 2 becomes 48 by 2. The price text has to be set first, or the
            // width would be that of the previous text.
            line->setContentSize(wren::Size(old->getContentSize().width, line->getContentSize().height));
        }
    }
    merchantShowFrame(child(buyButton, "cost_icon"),
              merchantScriptText("GharryShopMgr.getIcon", 1, [&](kestrel::ScriptSystem& s) { s.pushUInt(costType); }));
    screen::setText(child(buyButton, "cost_num"), formatChecked("%d", {cost}));
    // The template is hidden, so its copy is made visible explicitly.
    item->setVisible(true);
    itemList_->pushBackItem(item);
}

// The way out for the back key, the close button, the cover and the scripts; a call after the shop
// has closed returns at once.
void GharryShopState::closeShop() {
    if (!open_) return;
    screen::Held held(this);
    // The script is told while open_ is still true, so a clearList it makes in reply still works.
    callScriptFunction("GharryShopMgr.closeShop");
    if (itemList_) itemList_->removeAllItems();
    KeyBackController::instance()->removeListener(this);
    kestrel::Kestrel::removeUserEventListener(this);
    open_ = false;
    // Both point into the layout, so they are cleared before the owner closes the screen.
    itemList_ = nullptr;
    itemTemplate_ = nullptr;
    if (owner()) owner()->closeState(this);
}

void GharryShopState::clearList() {
    // Once the list is empty, the next goods received get index 0 again.
    if (open_ && itemList_) itemList_->removeAllItems();
}

void GharryShopState::onKeyBack() { closeShop(); }

void GharryShopState::closeFromWidget(wren::ui::Widget*) { closeShop(); }

void GharryShopState::fresh(wren::ui::Widget* button) {
    if (!button) return;
    callScriptWithInt("GharryShopMgr.fresh", button->getTag());
}

// Finds the goods from the pressed button: its parent is the row, and the row's place in the list
// is sent to the script, counted from 0, so the third row sends 2.
void GharryShopState::buy(wren::ui::Widget* button) {
    if (!button || !itemList_) return;
    auto* item = dynamic_cast<wren::ui::Widget*>(button->getParent());
    const ssize_t index = item ? itemList_->getIndex(item) : -1;
    // A button whose parent is not a row of the list buys nothing. The check also keeps -1 from
    // turning into a huge unsigned index.
    if (index < 0) return;
    callScriptWith("GharryShopMgr.buy", 1,
                   [&](kestrel::ScriptSystem& s) { s.pushUInt(static_cast<uint32_t>(index)); });
}
