#pragma once

#include <cstdint>

#include "Kestrel/src/common/Kestrel.h"
#include "src/state/shell/BaseAppState.h"
#include "src/ui/KeyBackController.h"

namespace wren::ui {
class ListView;
class Widget;
}  // namespace wren::ui

// The travelling merchant ("GharryShopState.ejson"): goods for a limited time, some
// at a discount, with a countdown to the next change of stock and a button that
// changes it early. Everything shown comes from the scripts ("GharryShopMgr") through
// the bound calls below, which are ignored while the screen is closed; touches go
// back to them.
class GharryShopState : public BaseAppState, public KeyBackListener, public kestrel::UserEventListener {
public:
    // The layout's pictures (the shop's), loaded before it is read.
    static constexpr const char* kSheet = "datafiles/ui/image/shop.plist";
    GharryShopState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~GharryShopState() override;

    bool openState(State_Action action) override;
    void onKeyBack() override;
    bool onUserEvent(kestrel::XEvent*) override { return false; }

    // ---- what the scripts call ----
    // Shows the screen, which opens hidden.
    void notifyShow();
    // The countdown and the refresh price; a null text: the refresh is free.
    void updateFreshTime(const char* timeLeft, int32_t cost);
    void onRecieveItem(uint32_t itemId, int32_t count, uint32_t costType, int32_t preCost, bool discount,
                       int32_t cost);
    // Tells the scripts, empties the list and closes.
    void closeShop();
    void clearList();

    wren::ui::ListView* itemList() const { return itemList_; }

private:
    wren::ui::Widget* find(const char* name) const;
    void closeFromWidget(wren::ui::Widget* widget);
    void fresh(wren::ui::Widget* button);
    void buy(wren::ui::Widget* button);

    wren::ui::Widget* itemTemplate_ = nullptr;
    wren::ui::ListView* itemList_ = nullptr;
    bool open_ = false;
};
