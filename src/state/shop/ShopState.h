#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "src/script/visitors/ResouceVisitor.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/KeyBackController.h"
#include "wren/extension/TableView.h"

class IDatabaseObject;
class ShopState;

namespace pugi {
class xml_node;
}

namespace wren::ui {
class Widget;
}

// The shop's carousel: its data source and delegate. It knows which list is shown and
// hands the building and filling of each cell to the shop; it turns cells over to
// their information face and makes a pressed cell bounce.
class ShopItemSource : public wren::extension::TableViewDataSource, public wren::extension::TableViewDelegate {
public:
    enum Kind : int32_t { kNothing = 2, kBuildings = 5, kResources = 6, kGems = 7, kShields = 9 };

    explicit ShopItemSource(ShopState* shop) : shop_(shop) {}

    void setDataBase(const std::vector<const IDatabaseObject*>* list);
    void setKind(int32_t kind) { kind_ = kind; }
    int32_t kind() const { return kind_; }
    // Whether the building cell shows its information face.
    bool infoFace(size_t index) const { return index < infoFaces_.size() && infoFaces_[index]; }

    wren::Size cellSizeForTable(wren::extension::TableView* table) override;
    wren::extension::TableViewCell* tableCellAtIndex(wren::extension::TableView* table, ssize_t index) override;
    ssize_t numberOfCellsInTableView(wren::extension::TableView* table) override;
    void tableCellTouched(wren::extension::TableView* table, wren::extension::TableViewCell* cell,
                          wren::Touch* touch) override;
    void tableViewCentredScroll(float position) override;

    float bounceScaleX() const { return bounceScaleX_; }
    float bounceScaleY() const { return bounceScaleY_; }

private:
    void turn(wren::ui::Widget* widget, bool toInfo);

    ShopState* shop_;
    int32_t kind_ = kNothing;
    const std::vector<const IDatabaseObject*>* buildings_ = nullptr;
    std::vector<bool> infoFaces_;
    float bounceScaleX_ = 0.0f;
    float bounceScaleY_ = 0.0f;
};

// The shop ("ShopState.ejson"): new buildings by category, resource top-ups, energy
// and shields bought through the scripts, and the gem packs shown. Every page is one
// centred carousel of cells; the goods come from the catalogue file
// datafiles/shop/shop.xml, the buildings from the data tables. Prices are computed
// here and handed to the scripts, which do the buying and answer through the
// resource bars and user events; the screen never takes anything itself.
class ShopState : public BaseAppState,
                  public KeyBackListener,
                  public ResouceVisitor,
                  public FirstGuide::ShopStateListener,
                  public kestrel::UserEventListener {
public:
    enum ITEM_TYPE : int32_t {
        ITEM_BUILDING_RES = 0,
        ITEM_BUILDING_DECORATIONS = 1,
        ITEM_BUILDING_ARMY = 2,
        ITEM_BUILDING_DEFENSES = 3,
        ITEM_WORKER_HUT = 4,
        ITEM_RESOURCE = 6,
        ITEM_GEMS = 7,
        ITEM_SHIELD = 9,
        ITEM_ENERGY = 10,
    };
    static constexpr int32_t kShieldCooldownsEvent = 37;
    static constexpr const char* kCatalogueFile = "datafiles/shop/shop.xml";
    // The layout's pictures, loaded before it is read: the layout reader leaves its sheets
    // to the screens.
    static constexpr const char* kSheet = "datafiles/ui/image/shop.plist";

    struct item_gem {
        int32_t id = 0;
        int32_t num = 0;
        uint32_t name = 0;
        float price = 0.0f;
        std::string texture;
        std::string priceIcon;
    };
    struct StoreData {
        uint32_t title = 0;
        std::string name;
        std::string money;
        std::vector<item_gem> items;
    };
    struct item_shield {
        int32_t id = 0;
        int32_t price = 0;
        int32_t day = 1;
        int32_t cd = 1;
        uint32_t name = 0;
        uint32_t info = 0;
        std::string texture;
        bool showInfo = false;
        bool canBuy = true;
    };
    struct item_resource {
        int32_t id = 0;
        uint32_t gems = 0;
        uint32_t type = 0;
        uint32_t name = 0;
        uint32_t info = 0;
        std::string texture;
        std::string contentText;
        uint32_t content = 0;
        int32_t amount = 0;
        int32_t buyTimes = 0;
        int32_t percent = 10;
        bool enabled = true;
        bool shown = true;
    };
    // What the catalogue file holds, in file order.
    struct Catalogue {
        std::string front;
        std::string back;
        std::string gemsDefault;
        std::vector<StoreData> groups;
        std::vector<item_shield> shields;
        std::vector<item_resource> resources;
        std::vector<std::string> tabIcons;
    };

    ShopState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~ShopState() override;

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;

    // Opens the shop at once on the page of the type (see ITEM_TYPE).
    void open(int32_t type);
    void switchItemType(int32_t type);
    void selectTab(wren::ui::Widget* tab);

    void onUpdateResource(uint32_t type, uint32_t amount, uint32_t capacity) override;
    void onKeyBack() override;
    // Consumes the shield cooldowns' answer, open or not; no other event.
    bool onUserEvent(kestrel::XEvent* event) override;
    wren::Vec2 getCategoryTabPosition(int32_t category) override;
    void guideToItem(int32_t buildingType, wren::ui::Widget* arrowBias) override;

    // Reads the catalogue file once; later calls only turn the shields back to their
    // normal face. A file that does not load is tried again at the next call.
    void loadCatalogue();
    // The catalogue's elements read into `out` (appended).
    static void readCatalogue(const pugi::xml_node& document, Catalogue& out);
    // The worker hut's price with `built` huts: half, once, twice, four and at most
    // eight times the table's price, held inside 32 bits.
    static uint32_t workerHutCost(uint32_t cost, int32_t built);
    // Fills what an offer of a share of a storage sells, from the stored amount and the
    // capacity (the energy offer is not computed here).
    static void computeResourceOffer(item_resource& offer, int64_t stored, int64_t capacity);
    // The share of a bar for amount of capacity, a full bar for no capacity.
    static float barPercent(uint32_t amount, uint32_t capacity);

    // ---- the carousel (ShopItemSource calls these) ----
    wren::ui::Widget* buildBuildingCell(const IDatabaseObject* record, size_t idx, wren::ui::Widget* widget,
                                        bool infoFace);
    wren::ui::Widget* buildResourceCell(size_t idx, wren::ui::Widget* widget);
    wren::ui::Widget* buildShieldCell(size_t idx, wren::ui::Widget* widget);
    wren::ui::Widget* buildGemCell(size_t idx, wren::ui::Widget* widget);
    bool touchBuilding(const IDatabaseObject* record, size_t idx);
    void touchResource(item_resource& offer);
    void touchShield(item_shield& offer);
    // A gem pack touched: a tip that no pack can be bought here.
    void touchGemPack();
    void showInfoFace(wren::ui::Widget* widget);
    void showNormalFace(wren::ui::Widget* widget);
    void moveCursor(float x);
    void layoutCursorBar(int32_t count);
    void showEmptyTip(bool empty);
    // The close button's work: the tutorial told when it guided, then the close asked.
    void closeByButton();

    // ---- what shows ----
    const Catalogue& catalogue() const { return catalogue_; }
    Catalogue& catalogue() { return catalogue_; }
    bool catalogueLoaded() const { return catalogueLoaded_; }
    int32_t itemType() const { return itemType_; }
    wren::extension::TableView* tableView() const { return tableView_; }
    ShopItemSource* itemSource() { return &itemSource_; }
    wren::Size cellSize() const { return cellSize_; }
    bool cellTouchEnabled() const { return cellTouchEnabled_; }
    void setCellTouchEnabled(bool on) { cellTouchEnabled_ = on; }
    int32_t cursorCount() const { return cursorCount_; }
    uint32_t guidedBuilding() const { return guidedBuilding_; }
    wren::ui::Widget* selectedTab() const { return selectedTab_; }
    const std::vector<bool>& canBuild() const { return canBuild_; }
    const std::vector<const IDatabaseObject*>& buildingList(int32_t type) const { return buildingLists_[type]; }
    // The offers whose `shown` is set, counted.
    size_t shownResourceCount() const;
    item_resource* shownResource(size_t idx);
    wren::ui::Widget* find(const char* name) const;

private:
    void createTableView();
    void showPage(wren::ui::Widget* cellTemplate, int32_t centreIndex);
    wren::ui::Widget* cloneCellWidget(wren::ui::Widget* cellTemplate);
    void loadCategoryRecords(int32_t classIndex, std::vector<const IDatabaseObject*>& list);
    void showBuildingList(const std::vector<const IDatabaseObject*>& list);
    void showResourceList(bool focusEnergy);
    void refreshResourceOffers();
    void refreshResourcePage();
    void showShieldList();
    void showGemList();
    void wireButtons();
    void onCategoryTab(wren::ui::Widget* tab, int32_t type);
    const std::vector<item_gem>* firstGemGroup() const;

    Catalogue catalogue_;
    bool catalogueLoaded_ = false;
    std::vector<const IDatabaseObject*> buildingLists_[5];
    std::vector<bool> canBuild_;
    ShopItemSource itemSource_{this};
    wren::extension::TableView* tableView_ = nullptr;
    wren::Size cellSize_;
    int32_t itemType_ = ITEM_BUILDING_RES;
    bool cellTouchEnabled_ = true;
    int32_t cursorCount_ = 0;
    uint32_t guidedBuilding_ = 0;
    wren::ui::Widget* guideArrow_ = nullptr;
    wren::ui::Widget* selectedTab_ = nullptr;
    bool listening_ = false;
};
