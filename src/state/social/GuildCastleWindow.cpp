/*
 * Drives a building's guild window: tabs to join, create, view or search guilds, three tables, a
 * member menu, a flag picker and an edit page. Requests go out as script calls; a later user event
 * makes onUserEvent clear the old rows and visit the data, the onReceive methods store it, and
 * onReceiveEnd reloads the table and shows the page. currentPage_ holds this together, because an
 * answer is used or dropped according to the page current when it arrives. setup has to run first,
 * as it finds the panels and creates the tables.
 */
#include "src/state/social/GuildCastleWindow.h"

#include <algorithm>
#include <string>

#include "src/app/AppGame.h"
#include "src/app/UserEventCodes.h"
#include "src/data/DataKeys.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/state/player/LookPlayerState.h"
#include "src/state/player/OtherPlayerInfo.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/social/GuildViewState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/KeyBackController.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "src/world/visuals/BuildingClickEffector.h"
#include "src/world/visuals/TextureController.h"
#include "wren/base/Touch.h"
#include "wren/extension/TableViewCell.h"
#include "wren/ui/ListView.h"
#include "wren/ui/TextField.h"

namespace {

using wren::ui::Widget;
using TouchType = Widget::TouchEventType;

constexpr const char* kCastleCoverName = "MainCover";
// These counts are room reserved ahead in setup, not limits: the vectors still grow past them.
constexpr size_t kCastleReservedMembers = 25;
constexpr size_t kCastleReservedGuilds = 30;
constexpr size_t kCastleReservedMenuItems = 6;
constexpr const char* kCastleFlagRowName = "cloneCell";

const wren::Color3B kCastleWhite{255, 255, 255};
const wren::Color3B kCastleTouchedRow{160, 160, 160};
const wren::Color3B kCastleShortCost{255, 0, 0};
const wren::Color3B kCastleFixedName{182, 155, 113};
const wren::Color3B kCastleEditedAd{182, 185, 113};
// Indexed by row, so it covers rows 0 to 2 only. tableCellAtIndex uses kCastlePlainMark from row 3
// on.
const wren::Color3B kCastleRankMarks[] = {{255, 215, 0}, {233, 233, 216}, {186, 110, 64}};
const wren::Color3B kCastlePlainMark{0, 0, 0};

// A row's widget is the first child of its cell. Null means the cell is absent, empty or holds
// something else, and tableCellAtIndex then builds a new one.
Widget* castleCellContent(wren::extension::TableViewCell* cell) {
    if (!cell || cell->getChildren().empty()) return nullptr;
    return dynamic_cast<Widget*>(cell->getChildren().at(0));
}

// Gives null both for a missing child and for a child that is not a text field, so callers test
// once for the two cases.
wren::ui::TextField* castleField(Widget* parent, const char* name) {
    return dynamic_cast<wren::ui::TextField*>(screen::child(parent, name));
}

// A missing field reads as empty text, which onCreateGuildTouched then refuses like a name that
// was not typed.
std::string castleFieldText(Widget* parent, const char* name) {
    wren::ui::TextField* f = castleField(parent, name);
    return f ? f->getText() : std::string();
}

// Visible and touchable, or neither, with the widget's own enabled state alike.
void castleSetPageShown(Widget* page, bool shown) {
    if (!page) return;
    page->setVisible(shown);
    page->setEnabled(shown);
    page->setTouchEnabled(shown);
}

// Without a battle centre the answer is no, so creating a guild is not held up.
bool castleWaitsForDefence() {
    const BattleCenter* battle = GameWorld::instance().battleCenter();
    return battle && battle->isWaitDefense();
}

// The value starts as the fallback and the call's own result is not looked at, so the caller gets
// the fallback back unless the script call writes over it.
int32_t castleScriptInt(const char* function, int32_t missing) {
    int32_t value = missing;
    callScriptForInt(function, value);
    return value;
}

// A script function of one integer giving a sprite-frame name; false without it.
bool castleScriptFrame(const char* function, int32_t argument, std::string& frame) {
    return callScriptWith(
        function, 1, 1, [argument](kestrel::ScriptSystem& s) { s.pushInt(argument); },
        [&frame](kestrel::ScriptSystem& s) { frame = s.popString(); });
}

// An empty name leaves the image as it is.
void castleShowFrame(Widget* image, const std::string& frame) {
    if (image && !frame.empty()) loadFrame(image, frame);
}

// A null widget is skipped, so lookups can be passed in directly. The listener captures the window
// as a bare pointer and does not own it: the window has to outlive the touches of the widgets
// bound here.
void castleBind(Widget* widget, GuildCastleWindow* window, void (GuildCastleWindow::*handler)(wren::Ref*, TouchType)) {
    if (!widget) return;
    widget->addTouchEventListener([window, handler](wren::Ref* sender, TouchType type) {
        // The handler may close the window or reach the scripts: it is held for the call.
        const screen::Held held(window);
        (window->*handler)(sender, type);
    });
}

// A sender that is not a widget gives 0, the tag of the cancel button, so onFireAnswer takes it as
// a refusal.
int32_t castleTagOf(wren::Ref* sender) {
    auto* widget = dynamic_cast<Widget*>(sender);
    return widget ? widget->getTag() : 0;
}

}  // namespace

GuildCastleWindow::GuildCastleWindow() : BuildingPopWindow(kWindowId) {}

GuildCastleWindow::~GuildCastleWindow() {
    // Taken off the event list first, so that no user event is handled while the widgets are being
    // released.
    kestrel::Kestrel::removeUserEventListener(this);
    releaseWidgets();
}

// Undoes setup, and serves both the destructor and a repeated setup. It must cope with a setup
// that stopped half way, which is why each pointer is tested or simply set to null.
void GuildCastleWindow::releaseWidgets() {
    for (wren::extension::TableView** table : {&memberTable_, &guildTable_, &searchTable_}) {
        if (!*table) continue;
        (*table)->setDataSource(nullptr);
        (*table)->setDelegate(nullptr);
        (*table)->removeFromParent();
        (*table)->release();
        *table = nullptr;
    }
    for (Widget** model : {&memberTemplate_, &guildTemplate_}) {
        // Pairs with the retain in tableCellAtIndex. Clearing templatesTaken_ afterwards makes the
        // first row of the next layout take its models anew.
        if (*model) (*model)->release();
        *model = nullptr;
    }
    templatesTaken_ = false;
    if (editPanel_) editPanel_->removeFromParent();
    editPanel_ = nullptr;
    // These pointers are borrowed from the layout and were not retained, so they are set to null
    // and not released.
    currentPage_ = currentTab_ = selectedFlag_ = highlightedCell_ = nullptr;
    myGuildPanel_ = createPanel_ = joinPanel_ = searchPanel_ = flagPanel_ = nullptr;
    backButton_ = memberMenu_ = firePanel_ = nullptr;
    // The entries point at widgets of the old layout; wireMenu fills the list again.
    menuItems_.clear();
}

Widget* GuildCastleWindow::layoutChild(const char* name) const { return screen::child(panel(), name); }

// ---- the window contract --------------------------------------------------------------

void GuildCastleWindow::setup(Widget*, const TouchCallback& callback) {
    // The bar wires its windows again whenever it loads a layout.
    releaseWidgets();
    Widget* layout = panel();
    if (!layout) return;
    setRestPosition(layout->getPosition());
    // The cover is not inside the panel but beside it under the same parent. It takes no touches
    // from here on until setShown switches it together with the panel.
    if (Widget* cover = screen::child(dynamic_cast<Widget*>(layout->getParent()), kCastleCoverName)) {
        cover->setTouchEnabled(false);
        cover->addTouchEventListener(callback);
    }
    if (Widget* close = seekWidget("close")) close->addTouchEventListener(callback);

    backButton_ = layoutChild("Button_back");
    // From here a missing panel ends the setup at once. The pointers not yet looked up stay null
    // and no table is created, so the other methods have to go on testing what they use.
    if (!backButton_) return;
    castleBind(backButton_, this, &GuildCastleWindow::onBackTouched);
    backButton_->setVisible(false);

    myGuildPanel_ = layoutChild("Panel_my_guild");
    memberMenu_ = layoutChild("Image_Menu");
    firePanel_ = screen::child(myGuildPanel_, "Panel_Fire");
    if (!myGuildPanel_ || !memberMenu_ || !firePanel_) return;
    castleBind(screen::child(myGuildPanel_, "btn_exit_guild"), this, &GuildCastleWindow::onExitGuildTouched);
    castleBind(screen::child(myGuildPanel_, "btn_send_mail"), this, &GuildCastleWindow::onSendMailTouched);
    castleBind(screen::child(myGuildPanel_, "btn_edit_guild"), this, &GuildCastleWindow::onEditGuildTouched);

    createPanel_ = layoutChild("Panel_create_guild");
    if (!createPanel_) return;
    castleBind(screen::child(createPanel_, "btn_browse"), this, &GuildCastleWindow::onBrowseFlagTouched);

    joinPanel_ = layoutChild("Panel_join_guild");
    flagPanel_ = layoutChild("Panel_Choice_Flag");
    if (!joinPanel_ || !flagPanel_) return;
    castleBind(screen::child(flagPanel_, "Button_Ensure"), this, &GuildCastleWindow::onFlagConfirmed);

    searchPanel_ = layoutChild("Panel_search_guild");
    if (!searchPanel_) return;
    castleBind(screen::child(searchPanel_, "search"), this, &GuildCastleWindow::onSearchTouched);

    if (Widget* tabs = layoutChild("bg_btn")) {
        castleBind(screen::child(tabs, "btn_join_guild"), this, &GuildCastleWindow::onJoinTab);
        castleBind(screen::child(tabs, "btn_create_guild"), this, &GuildCastleWindow::onCreateTab);
        castleBind(screen::child(tabs, "btn_my_guild"), this, &GuildCastleWindow::onMyGuildTab);
        castleBind(screen::child(tabs, "btn_search_guild"), this, &GuildCastleWindow::onSearchTab);
    }
    // The window stays out of sight after wiring; setShown(true) brings it up.
    layout->setVisible(false);

    // The same wiring serves the edit page, a clone of this one, with true as the second argument.
    wireCreatePage(createPanel_, false);
    if (wren::ui::TextField* ad = castleField(createPanel_, "input_guild_ad")) {
        ad->addTargetEventListener(this,
                                   static_cast<wren::ui::TextField::SEL_TextFieldEvent>(&GuildCastleWindow::onAdFieldEvent));
    }
    wireMenu();
    castleBind(screen::child(firePanel_, "Button_Ensure"), this, &GuildCastleWindow::onFireAnswer);
    castleBind(screen::child(firePanel_, "Button_Cancle"), this, &GuildCastleWindow::onFireAnswer);
    castleSetPageShown(firePanel_, false);

    members_.reserve(kCastleReservedMembers);
    guilds_.reserve(kCastleReservedGuilds);
    menuItems_.reserve(kCastleReservedMenuItems);
    // Creates a table with this window as data source and delegate, but leaves placing it to the
    // caller. The extra retain keeps the member pointer valid whatever the parent does, and
    // releaseWidgets gives it back. Touch starts off and is turned on by onReceiveEnd once there
    // are rows.
    const auto makeTable = [this](Widget* parent, const wren::Size& size) {
        wren::extension::TableView* table = wren::extension::TableView::create(this, size);
        if (!table) return table;
        table->retain();
        table->setAnchorPoint(wren::Vec2(0, 0));
        table->setDirection(wren::extension::ScrollView::Direction::VERTICAL);
        table->setVerticalFillOrder(wren::extension::TableView::VerticalFillOrder::TOP_DOWN);
        table->setDelegate(this);
        table->setHoldRepeatEnabled(false);
        table->setVisible(true);
        table->setTag(0);
        table->setTouchEnabled(false);
        (void)parent;
        return table;
    };
    // The table_size widget only marks where the member table goes and how large it is. Without it
    // there is no member table, and the code that uses memberTable_ tests for that.
    if (Widget* size = screen::child(myGuildPanel_, "table_size")) {
        memberTable_ = makeTable(myGuildPanel_, size->getContentSize());
        if (memberTable_) {
            memberTable_->setPosition(size->getPosition());
            myGuildPanel_->addChild(memberTable_, kMemberTableZOrder);
        }
    }
    guildTable_ = makeTable(joinPanel_, joinPanel_->getContentSize());
    if (guildTable_) {
        guildTable_->setPosition(wren::Vec2(0, 0));
        joinPanel_->addChild(guildTable_);
    }
    searchTable_ = makeTable(searchPanel_, searchPanel_->getContentSize());
    if (searchTable_) {
        searchTable_->setPosition(wren::Vec2(0, 0));
        searchPanel_->addChild(searchTable_);
    }
}

// The two pages differ only in what the start button does. The arrow handlers can be shared
// because selectorPage works out which of the pages is current.
void GuildCastleWindow::wireCreatePage(Widget* page, bool editing) {
    castleBind(screen::child(page, "btn_type_left"), this, &GuildCastleWindow::onTypeLeft);
    castleBind(screen::child(page, "btn_type_right"), this, &GuildCastleWindow::onTypeRight);
    castleBind(screen::child(page, "btn_ring_left"), this, &GuildCastleWindow::onRingLeft);
    castleBind(screen::child(page, "btn_ring_right"), this, &GuildCastleWindow::onRingRight);
    castleBind(screen::child(page, "btn_start_guild"), this,
         editing ? &GuildCastleWindow::onSaveEditTouched : &GuildCastleWindow::onCreateGuildTouched);
}

void GuildCastleWindow::wireMenu() {
    // The scripts set the length of the menu: the loop ends at the first number without a label.
    // Widget names count from 0 and tags from 1, so Button_Menu_2 gets tag 3.
    for (int32_t k = 0;; ++k) {
        uint32_t label = 0;
        const bool known = callScriptWith(
            "GameSet.getMenuLabel", 1, 1, [k](kestrel::ScriptSystem& s) { s.pushInt(k + 1); },
            [&label](kestrel::ScriptSystem& s) { label = s.popUInt(); });
        if (!known || label == 0) break;
        const std::string number = std::to_string(k);
        Widget* button = screen::child(memberMenu_, ("Button_Menu_" + number).c_str());
        Widget* background = screen::child(memberMenu_, ("Image_Bg_" + number).c_str());
        if (button) {
            button->setTag(k + 1);
            castleBind(button, this, &GuildCastleWindow::onMenuItemTouched);
        }
        // Tags 1 and 2 are left out of menuItems_, so the rules on posts neither hide nor move
        // those two entries. An entry is stored only when both its widgets exist, which lets the
        // later code use them without a test.
        if (k + 1 > 2 && button && background) {
            background->setTag(0);
            menuItems_.push_back({background, button});
        }
    }
}

void GuildCastleWindow::open(GameObject* building, const IDatabaseObject* record) {
    const screen::Held self(this);
    BuildingPopWindow::open(building, record);
    // raiseTab counts this up with each touch on a tab, so every opening starts from the first
    // value again.
    tabZOrder_ = kFirstTabZOrder;
    // Page and tab are cleared before the guild state is asked for. Otherwise selectTab would
    // bring back the tab left over from the previous opening.
    currentPage_ = nullptr;
    currentTab_ = nullptr;
    GuildVisitor::freshGuildState(this);
    castleSetPageShown(flagPanel_, false);
    kestrel::Kestrel::addUserEventListener(this);
}

void GuildCastleWindow::close() {
    // A second call finds the panel hidden and does nothing, so the slide and the listener removal
    // are not repeated.
    if (!panel() || !panel()->isVisible()) return;
    const screen::Held self(this);
    if (BuildingClickEffector* effector = GameController::instance().buildingPickerEffector()) {
        effector->updateHeadState();
    }
    setShown(false);
    playSlideAction(2);
    KeyBackController::instance()->removeListener(this);
    // A window that lies over a parent window leaves the side panels alone; they come back only
    // when there is no parent.
    if (!parentWindow()) setSidePanelsHidden(false);
    // The search text is emptied here so that the next opening does not start with the old name.
    if (wren::ui::TextField* input = castleField(searchPanel_, "input")) input->setText("");
}

// The common switch for showing and hiding, also called directly by handlers that leave the window
// without going through close. An open edit page is dropped either way, so an edit that was not
// saved does not survive.
void GuildCastleWindow::setShown(bool shown) {
    if (editPanel_) {
        // The page goes with its parent: nothing may point at it afterwards.
        if (currentPage_ == editPanel_) currentPage_ = nullptr;
        editPanel_->removeFromParent();
        editPanel_ = nullptr;
    }
    Widget* layout = panel();
    screen::setActive(layout, shown);
    screen::setActive(screen::child(layout ? dynamic_cast<Widget*>(layout->getParent()) : nullptr, kCastleCoverName), shown);
    // Touch is only turned off here. Showing the window does not turn it on, because the rows may
    // not have arrived yet.
    if (!shown) setTablesTouchEnabled(false);
    // The picker has to be closed through its own method, which also restores the tabs and the
    // title and empties the flag list.
    if (flagPanel_ && flagPanel_->isVisible()) showFlagPicker(false);
    if (shown) {
        refreshTexts();
        kestrel::Kestrel::addUserEventListener(this);
    } else {
        kestrel::Kestrel::removeUserEventListener(this);
    }
    screen::setVisible(memberMenu_, false);
    GameController& controller = GameController::instance();
    // The controller's flags are the opposite of shown, so the world behind does not react while
    // the window is up. A path that hides the window must come through here to give touch and
    // movement back.
    controller.touchEnabled = !shown;
    controller.moveEnabled = !shown;
}

void GuildCastleWindow::setTablesTouchEnabled(bool enabled) {
    // Any of the tables can be null when setup stopped early or found no place for it.
    for (wren::extension::TableView* table : {memberTable_, guildTable_, searchTable_}) {
        if (table) table->setTouchEnabled(enabled);
    }
}

// Runs each time the window is shown, so the fixed captions are fetched again then. It also hides
// the model cells and the menu, and sets the answer tags of the dismissal question.
void GuildCastleWindow::refreshTexts() {
    Widget* layout = panel();
    screen::setText(screen::child(layoutChild("window"), "title"), screen::text("TID_BTN_GUILD"));
    Widget* tabs = layoutChild("bg_btn");
    static const std::pair<const char*, const char*> kTabs[] = {{"Label_join_guild", "TID_JOIN_GUILD"},
                                                                {"Label_create_guild", "TID_CREATE_GUILD"},
                                                                {"Label_my_guild", "TID_MY_GUILD"},
                                                                {"Label_search_guild", "TID_SEARCH_GUILD"}};
    for (const auto& [name, text] : kTabs) screen::setText(screen::child(tabs, name), screen::text(text));
    static const std::pair<const char*, const char*> kOwnGuild[] = {{"label_ring", "TID_TOTAL_RING"},
                                                                    {"label_guild_member", "TID_GUILD_MEMBER"},
                                                                    {"label_need_ring", "TID_NEED_RING"},
                                                                    {"label_guild_type", "TID_GUILD_TYPE"},
                                                                    {"btn_exit_guild", "TID_EXIT_GUILD"},
                                                                    {"btn_send_mail", "TID_SEND_MAIL"},
                                                                    {"btn_edit_guild", "TID_EDIT_GUILD"}};
    for (const auto& [name, text] : kOwnGuild) screen::setText(screen::child(myGuildPanel_, name), screen::text(text));
    // This cell is the model the rows are cloned from, so it is itself kept hidden;
    // tableCellAtIndex makes the clones visible. Its captions are set here so that clones made
    // later start with them.
    Widget* memberCell = screen::child(myGuildPanel_, "cell");
    screen::setVisible(memberCell, false);
    static const std::pair<const char*, const char*> kMemberCell[] = {{"label_reinforce", "TID_REINFORCE"},
                                                                      {"label_donate", "TID_DONATE"},
                                                                      {"label_accept", "TID_ACCEPT_SOLIDER"},
                                                                      {"label_grade", "TID_PERSON_LEVEL"},
                                                                      {"label_ring", "TID_RINGEX"}};
    for (const auto& [name, text] : kMemberCell) screen::setText(screen::child(memberCell, name), screen::text(text));
    Widget* guildCell = screen::child(joinPanel_, "cell");
    screen::setVisible(guildCell, false);
    static const std::pair<const char*, const char*> kGuildCell[] = {
        {"label_member", "TID_MEMBER"}, {"label_ring", "TID_RINGEX"}, {"tips", "TID_CLICK_DETAILS"}};
    for (const auto& [name, text] : kGuildCell) screen::setText(screen::child(guildCell, name), screen::text(text));
    static const std::pair<const char*, const char*> kCreate[] = {{"label_guild_name", "TID_GUILD_NAME"},
                                                                  {"label_guild_icon", "TID_GUILD_ICON"},
                                                                  {"label_type", "TID_TYPE"},
                                                                  {"label_ring", "TID_NEED_RING"},
                                                                  {"label_guild_ad", "TID_GUILD_AD"}};
    for (const auto& [name, text] : kCreate) screen::setText(screen::child(createPanel_, name), screen::text(text));

    // The menu and the dismissal question must draw over the member rows. With the table at order
    // 5 both get 6, and without a table they get 1.
    const int32_t aboveTable = (memberTable_ ? memberTable_->getLocalZOrder() : 0) + 1;
    if (memberMenu_) {
        memberMenu_->setVisible(false);
        memberMenu_->setLocalZOrder(aboveTable);
    }
    // Walks the same numbers as wireMenu and ends at the same place. A missing button is passed
    // over and does not end the loop.
    for (int32_t k = 0;; ++k) {
        uint32_t label = 0;
        const bool known = callScriptWith(
            "GameSet.getMenuLabel", 1, 1, [k](kestrel::ScriptSystem& s) { s.pushInt(k + 1); },
            [&label](kestrel::ScriptSystem& s) { label = s.popUInt(); });
        if (!known || label == 0) break;
        Widget* button = screen::child(memberMenu_, ("Button_Menu_" + std::to_string(k)).c_str());
        if (!button) continue;
        button->setTag(k + 1);
        screen::setText(screen::child(button, ("Label_Menu_" + std::to_string(k)).c_str()),
                        kestrel::Kestrel::text(label));
    }
    if (firePanel_) {
        firePanel_->setLocalZOrder(aboveTable);
        castleSetPageShown(firePanel_, false);
        // Filled with an empty name for now, since no member has been chosen; onMenuItemTouched
        // writes the text again with the real one.
        screen::setText(screen::child(firePanel_, "Label_fire_name"), screen::format("TID_SURE_FIRE", {""}));
        if (Widget* ensure = screen::child(firePanel_, "Button_Ensure")) {
            screen::setText(ensure, screen::text("TID_BTN_OK"));
            // Tag 1 here and tag 0 on the cancel button are the answers that onFireAnswer reads.
            ensure->setTag(1);
        }
        if (Widget* cancel = screen::child(firePanel_, "Button_Cancle")) {
            screen::setText(cancel, screen::text("TID_BTN_CANCEL"));
            cancel->setTag(0);
        }
    }
    (void)layout;
}

// ---- pages and tabs -------------------------------------------------------------------

void GuildCastleWindow::onFreshSelfGuild() {
    // An id of 0 or 1, or no answer from the scripts, counts as being in no guild; an id from 2 up
    // is a real one.
    const bool inGuild = castleScriptInt("GuildManage.getMeGuildId", 0) > 1;
    Widget* tabs = layoutChild("bg_btn");
    if (!tabs) return;
    Widget* join = screen::child(tabs, "btn_join_guild");
    Widget* create = screen::child(tabs, "btn_create_guild");
    Widget* mine = screen::child(tabs, "btn_my_guild");
    Widget* search = screen::child(tabs, "btn_search_guild");
    // Switches a tab and its label together. Only a tab being shown gets the current order, so the
    // ones going away keep theirs.
    const auto setTab = [&](Widget* tab, const char* label, bool shown) {
        Widget* text = screen::child(tabs, label);
        screen::setActive(tab, shown);
        screen::setActive(text, shown);
        if (shown && tab) tab->setLocalZOrder(tabZOrder_);
    };
    // The position is given in tab widths: 2.5 on a tab 100 wide gives x = 250. The label is a
    // separate widget and is moved to the same x.
    const auto placeTab = [&](Widget* tab, const char* label, float widths) {
        if (!tab) return;
        tab->setPositionX(widths * tab->getContentSize().width);
        if (Widget* text = screen::child(tabs, label)) text->setPositionX(tab->getPositionX());
    };
    Widget* strip = screen::child(tabs, "Image_btn_selected");
    const float tabWidth = join ? join->getContentSize().width : 0.0f;
    if (!inGuild) {
        setTab(join, "Label_join_guild", true);
        setTab(create, "Label_create_guild", true);
        setTab(search, "Label_search_guild", true);
        setTab(mine, "Label_my_guild", false);
        // The strip is as wide as the tabs on show: with tabs 100 wide it is 300 outside a guild,
        // and 200 inside one further down.
        if (strip) strip->setContentSize(wren::Size(3.0f * tabWidth, strip->getContentSize().height));
        placeTab(search, "Label_search_guild", 2.5f);
        // Calls the handler as if the tab had just been released, which selects it and requests
        // the list. No BEGAN comes first, so the tab is not raised.
        onJoinTab(join, TouchType::ENDED);
        // joinPanel_ is not in this list because onJoinTab has already hidden it until its rows
        // arrive.
        for (Widget* page : {createPanel_, myGuildPanel_, searchPanel_}) screen::setVisible(page, false);
        return;
    }
    setTab(join, "Label_join_guild", false);
    setTab(create, "Label_create_guild", false);
    if (strip) strip->setContentSize(wren::Size(2.0f * tabWidth, strip->getContentSize().height));
    setTab(mine, "Label_my_guild", true);
    placeTab(mine, "Label_my_guild", 0.5f);
    // This requests the guild's details and leaves the page hidden until onReceiveEnd, like the
    // join tab in the other case.
    onMyGuildTab(mine, TouchType::ENDED);
    setTab(search, "Label_search_guild", true);
    placeTab(search, "Label_search_guild", 1.5f);
    for (Widget* page : {createPanel_, joinPanel_, searchPanel_}) screen::setVisible(page, false);
}

// The order keeps rising, so the tab touched last lies above those touched before it.
void GuildCastleWindow::raiseTab(wren::Ref* sender) {
    ++tabZOrder_;
    if (auto* tab = dynamic_cast<Widget*>(sender)) tab->setLocalZOrder(tabZOrder_);
}

// Leaves the old tab and page before recording the new ones. Without a page it returns false with
// currentPage_ null, and the callers stop before requesting anything. Choosing the same tab again
// works too, because the tab is switched off last.
bool GuildCastleWindow::selectTab(Widget* tab, Widget* page) {
    if (currentTab_) screen::setActive(currentTab_, true);
    if (currentPage_) castleSetPageShown(currentPage_, false);
    currentPage_ = page;
    if (!page) return false;
    currentTab_ = tab;
    screen::setActive(tab, false);
    return true;
}

void GuildCastleWindow::onJoinTab(wren::Ref* sender, TouchType type) {
    if (type == TouchType::BEGAN) raiseTab(sender);
    if (type != TouchType::ENDED || !selectTab(dynamic_cast<Widget*>(sender), joinPanel_)) return;
    // The answers are appended one at a time, so the old rows have to go before a new list is
    // asked for.
    guilds_.clear();
    callScriptFunction("GuildManage.getGuildList");
    screen::setVisible(memberMenu_, false);
    // Shown when the list has arrived.
    screen::setVisible(joinPanel_, false);
    setTablesTouchEnabled(false);
}

void GuildCastleWindow::onMyGuildTab(wren::Ref* sender, TouchType type) {
    if (type == TouchType::BEGAN) raiseTab(sender);
    if (type != TouchType::ENDED || !selectTab(dynamic_cast<Widget*>(sender), myGuildPanel_)) return;
    // The answer comes back as USER_EVT_LOAD_GUILD_OK, and onUserEvent takes it only while this
    // page is still the current one.
    callScriptWithInt("GuildManage.loadGuildDetails", castleScriptInt("GuildManage.getMeGuildId", 1));
    members_.clear();
    screen::setVisible(myGuildPanel_, false);
    setTablesTouchEnabled(false);
}

void GuildCastleWindow::onSearchTab(wren::Ref* sender, TouchType type) {
    if (type == TouchType::BEGAN) raiseTab(sender);
    if (type != TouchType::ENDED) return;
    if (wren::ui::TextField* input = castleField(searchPanel_, "input")) {
        input->setPlaceHolder(screen::text("TID_INPUT_GUILD_NAME_PLEASE"));
    }
    screen::setText(screen::child(searchPanel_, "Label_Hint"), screen::text("TID_GUILD_NAME"));
    screen::setText(screen::child(searchPanel_, "Label_Hint_Input"), screen::text("TID_INPUT_SEARCH_GUILDNAME"));
    screen::setText(screen::child(searchPanel_, "search"), screen::text("TID_SEARCH_GUILD"));
    // Does the work of selectTab in place. Unlike the join and own-guild pages this one is shown
    // at once, since it has nothing to load: only its table stays hidden until a search is
    // answered.
    if (currentTab_) screen::setActive(currentTab_, true);
    if (currentPage_) castleSetPageShown(currentPage_, false);
    currentPage_ = searchPanel_;
    if (!searchPanel_) return;
    screen::setVisible(memberMenu_, false);
    currentTab_ = dynamic_cast<Widget*>(sender);
    screen::setActive(currentTab_, false);
    castleSetPageShown(searchPanel_, true);
    screen::setVisible(backButton_, false);
    if (searchTable_) searchTable_->setVisible(false);
    setTablesTouchEnabled(false);
}

void GuildCastleWindow::onSearchTouched(wren::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    // The search table reads the same vector as the join table, so rows of either kind are dropped
    // before the search starts.
    guilds_.clear();
    wren::ui::TextField* input = castleField(searchPanel_, "input");
    if (!input) return;
    // The typed name goes to the scripts as a plain string value.
    callScriptWithString("GuildManage.searchGuild", input->getText());
}

// ---- the scripts' answers ---------------------------------------------------------------

void GuildCastleWindow::onReceiveGuildBaseInfo(int32_t guildId, const char* name, int32_t iconId,
                                               const char* announcement, int32_t joinType, int32_t needRing,
                                               int32_t memberCount, int32_t totalRing) {
    // One callback serves two purposes. On the own-guild page it fills in the page's heading; on
    // the join or search page each call adds one row. With another page current the data is
    // dropped.
    if (currentPage_ && currentPage_ == myGuildPanel_) {
        Widget* page = myGuildPanel_;
        screen::setText(screen::child(page, "guild_name"), name ? name : "");
        screen::setText(screen::child(page, "ring_um"), intToString(totalRing));
        screen::setText(screen::child(page, "member_num"),
                        intToString(memberCount) + "/" + intToString(kMaxMembers));
        screen::setText(screen::child(page, "need_ring_num"), intToString(needRing));
        // A type outside 0 to 2 has no text to show, so the label keeps what it had.
        if (joinType >= 0 && joinType <= 2) {
            screen::setText(screen::child(page, "guild_type"), guildJoinTypeText(static_cast<unsigned>(joinType)));
        }
        // A null and an empty announcement are treated alike and replaced by a stock sentence.
        const bool quiet = !announcement || !*announcement;
        screen::setText(screen::child(page, "ad"), quiet ? screen::text("TID_THE_CHAIRMAN_BUSY") : announcement);
        castleShowFrame(screen::child(page, "guild_icon"), TextureController::instance()->getGuildIcon(iconId));
        // Kept beyond the display: the count decides in onExitGuildTouched whether a chairman may
        // leave, and ownGuild_ gives prepareEditPage its starting values.
        memberCount_ = memberCount;
        ownGuild_ = {iconId, joinType, needRing};
        return;
    }
    if (currentPage_ && (currentPage_ == joinPanel_ || currentPage_ == searchPanel_)) {
        guilds_.emplace_back(guildId, name, iconId, announcement, joinType, needRing, memberCount, totalRing);
    }
}

void GuildCastleWindow::onReceiveMemberInfo(int32_t id, const char* name, int32_t level, int32_t, int32_t ring,
                                            int32_t career, int32_t donated, int32_t received, double) {
    // Only stores the row. The table is not told until onReceiveEnd, so that it reloads once for
    // the whole list.
    members_.push_back({id, name ? name : "", level, ring, career, donated, received});
}

void GuildCastleWindow::onReceiveEnd() {
    if (!currentPage_) return;
    // The tab handlers left the page hidden while its data was on the way; it becomes visible
    // here.
    castleSetPageShown(currentPage_, true);
    if (currentPage_ == myGuildPanel_) {
        // The player is looked for among the members that came. With rows 7 and 9 and the own id 8
        // there is no match: the player is no longer in the guild, so its details are dropped, a
        // tip is shown and the window goes away.
        const int32_t me = castleScriptInt("UserManage.getMeId", 0);
        const bool member =
            std::any_of(members_.begin(), members_.end(), [me](const GuildMemberCell& m) { return m.id == me; });
        if (member) {
            if (memberTable_) {
                memberTable_->reloadData(false);
                memberTable_->setTouchEnabled(true);
            }
            return;
        }
        callScriptFunction("GuildManage.deleteGuildInfo");
        members_.clear();
        Tips::instance()->addTips(screen::text("TID_YOU_HAD_FIRED_GUILD").c_str(), true);
        setShown(false);
        return;
    }
    // The create and edit pages have no table, so the answer ends there for them.
    wren::extension::TableView* table = currentPage_ == joinPanel_     ? guildTable_
                                        : currentPage_ == searchPanel_ ? searchTable_
                                                                       : nullptr;
    if (!table) return;
    // The reload asks for the number of rows and their cells, so the vector must be complete
    // before this line.
    table->reloadData(false);
    table->setTouchEnabled(true);
    if (table == searchTable_) {
        table->setVisible(true);
        // Only a search says that nothing was found; an empty join list is simply shown empty.
        if (guilds_.empty()) screen::refusalTip(screen::text("TID_SEARCH_GUILD_SORRY"));
    }
}

// Returns true only for an event it acted on. m_u0 is the event code; m_u1 is a result whose
// meaning depends on that code: 0 for success on leaving and creating, but a kind of load for
// USER_EVT_LOAD_GUILD_OK.
bool GuildCastleWindow::onUserEvent(kestrel::XEvent* event) {
    if (!event || event->m_type != kestrel::EVT_USER) return false;
    const int32_t code = event->m_data.m_user.m_u0;
    const int32_t result = event->m_data.m_user.m_u1;
    const screen::Held self(this);
    Tips* tips = Tips::instance();
    switch (code) {
    case USER_EVT_EXIT_GUILD:
        if (result != 0) {
            tips->addTips(screen::text("TID_EXIT_GUILD_FAILD").c_str(), true);
        } else {
            KeyBackController::instance()->popToBottom();
            tips->addTips(screen::text("TID_EXIT_GUILD_OK").c_str(), false);
        }
        return true;
    case USER_EVT_CREATE_GUILD:
        // The answer counts only while the create page is still current; after a change of tab it
        // is left alone.
        if (!currentPage_ || currentPage_ != createPanel_) return false;
        if (result != 0) {
            tips->addTips(screen::text("TID_CREATE_GUILD_FAILED").c_str(), true);
            return true;
        }
        castleSetPageShown(createPanel_, false);
        screen::setActive(currentTab_, true);
        // The cost is taken after the success has been reported, so a failed creation, which
        // returned above, costs nothing here.
        payCreateCost();
        KeyBackController::instance()->back();
        tips->addTips(screen::text("TID_CREATE_GUILD_OK").c_str(), false);
        return true;
    case USER_EVT_LOAD_GUILD_OK:
        // For loads the result tells what has arrived: 1, 3 and 4 concern the own guild, 2 a list
        // of guilds and 5 an edit. Each is used only on a matching page, so a list that arrives
        // after a switch to the create page is not taken.
        if (currentPage_ && currentPage_ == myGuildPanel_ && (result == 1 || result == 3 || result == 4)) {
            // Cleared just before the visit, because the visit appends: two load events in a row
            // would otherwise show each member twice.
            members_.clear();
            GuildVisitor::visitGuild(this);
            return true;
        }
        if (currentPage_ && (currentPage_ == joinPanel_ || currentPage_ == searchPanel_) && result == 2) {
            guilds_.clear();
            GuildVisitor::visitGuildList(this);
            return true;
        }
        if (editPanel_ && currentPage_ == editPanel_ && result == 5) {
            // For an edit the failure sign is in m_u2. The edit page stays open then, with the
            // player's values still in it.
            if (event->m_data.m_user.m_u2 != 0) {
                tips->addTips(screen::text("TID_EDIT_GUILD_FAILED").c_str(), true);
                return true;
            }
            castleSetPageShown(editPanel_, false);
            // Must be set before the visit below: onReceiveGuildBaseInfo and onReceiveEnd go by
            // currentPage_ and would pass over the data with the edit page still current.
            currentPage_ = myGuildPanel_;
            castleSetPageShown(myGuildPanel_, true);
            if (memberTable_) memberTable_->setTouchEnabled(true);
            prepareEditPage();
            // The guild comes again whole: its rows are not added to those shown.
            members_.clear();
            GuildVisitor::visitGuild(this);
            tips->addTips(screen::text("TID_EDIT_GUILD_OK").c_str(), false);
            return true;
        }
        return false;
    default: return false;
    }
}

// ---- the tables ---------------------------------------------------------------------------

wren::Size GuildCastleWindow::cellSizeForTable(wren::extension::TableView*) {
    // The three tables share the size of the member cell, so the table asking makes no difference.
    // Without that cell the size is zero.
    Widget* cell = screen::child(myGuildPanel_, "cell");
    return cell ? cell->getContentSize() : wren::Size(0, 0);
}

ssize_t GuildCastleWindow::numberOfCellsInTableView(wren::extension::TableView* table) {
    if (!table) return 0;
    if (table == memberTable_) return static_cast<ssize_t>(members_.size());
    // The join and search tables both count guilds_. Only the one on the current page is reloaded
    // by onReceiveEnd.
    if (table == guildTable_ || table == searchTable_) return static_cast<ssize_t>(guilds_.size());
    return 0;
}

wren::extension::TableViewCell* GuildCastleWindow::tableCellAtIndex(wren::extension::TableView* table,
                                                                    ssize_t index) {
    // The models are taken when the first row is asked for and kept with a retain, so cloning does
    // not depend on the panels still holding them. releaseWidgets gives them back.
    if (!templatesTaken_) {
        templatesTaken_ = true;
        memberTemplate_ = screen::child(myGuildPanel_, "cell");
        guildTemplate_ = screen::child(joinPanel_, "cell");
        for (Widget* model : {memberTemplate_, guildTemplate_}) {
            if (model) model->retain();
        }
    }
    const bool memberRows = table == memberTable_;
    // A used cell is preferred. It comes back with the contents of the row it showed before, so
    // everything that differs between rows has to be set again below.
    wren::extension::TableViewCell* cell = table->dequeueCell();
    Widget* content = castleCellContent(cell);
    if (!cell || !content) {
        cell = wren::extension::TableViewCell::create();
        Widget* model = memberRows ? memberTemplate_ : guildTemplate_;
        content = model ? model->clone() : nullptr;
        // The table is still given a cell when there is no model to clone; it just stays empty.
        if (!content) return cell;
        // The row fills its cell whatever point of it the template's position names.
        const wren::Size size = model->getContentSize();
        const wren::Vec2 anchor = model->getAnchorPoint();
        // For a 400 by 100 row, an anchor in the middle gives (200, 50) and an anchor at the lower
        // left corner gives (0, 0); both cover the cell exactly.
        content->setPosition(wren::Vec2(size.width * anchor.x, size.height * anchor.y));
        content->setVisible(true);
        cell->addChild(content);
    }
    // Row 0 becomes the selected one each time its cell is built, also on a reload. selectedMember
    // therefore compares ids before anything is done to the member in that row.
    if (index == 0) {
        highlightedCell_ = content;
        selectedRow_ = 0;
    } else {
        // A reused cell may still carry the darker colour of a touched row.
        content->setColor(kCastleWhite);
    }
    if (index < 0) return cell;
    const auto row = static_cast<size_t>(index);
    if (memberRows) {
        // The index comes from the table and the rows may have changed since its last reload, so
        // one past the end gives the cell without filling it.
        if (row >= members_.size()) return cell;
        Widget* gradeIcon = screen::child(content, "grade_icon");
        Widget* grade = screen::child(content, "grade");
        Widget* mark = screen::child(content, "cell_mark");
        if (gradeIcon && grade && mark) {
            // The first three rows show an icon and a coloured mark, the later ones a number:
            // index 2 gets the icon of grade 3, index 3 the text 4. Both branches set the
            // visibility of both widgets, because a reused cell may come from the other kind of
            // row.
            if (index > 2) {
                screen::setText(grade, intToString(static_cast<int>(index + 1)));
                grade->setVisible(true);
                gradeIcon->setVisible(false);
                mark->setColor(kCastlePlainMark);
            } else {
                gradeIcon->setVisible(true);
                castleShowFrame(gradeIcon, TextureController::instance()->getRankGrade(static_cast<int32_t>(index + 1)));
                grade->setVisible(false);
                mark->setColor(kCastleRankMarks[row]);
            }
        }
        const GuildMemberCell& member = members_[row];
        screen::setText(screen::child(content, "name"), member.name);
        screen::setText(screen::child(content, "career"), guildCareerText(member.career));
        screen::setText(screen::child(content, "donate_num"), intToString(member.donated));
        screen::setText(screen::child(content, "accept_num"), intToString(member.received));
        screen::setText(screen::child(content, "grade_num"), intToString(member.level));
        screen::setText(screen::child(content, "ring_num"), intToString(member.ring));
        static const std::pair<const char*, const char*> kLabels[] = {{"label_reinforce", "TID_REINFORCE"},
                                                                      {"label_donate", "TID_DONATE"},
                                                                      {"label_accept", "TID_ACCEPT_SOLIDER"},
                                                                      {"label_grade", "TID_PERSON_LEVEL"},
                                                                      {"label_ring", "TID_RINGEX"}};
        for (const auto& [name, text] : kLabels) screen::setText(screen::child(content, name), screen::text(text));
        return cell;
    }
    if (row >= guilds_.size()) return cell;
    const GuildCell& guild = guilds_[row];
    castleShowFrame(screen::child(content, "guild_icon"), TextureController::instance()->getGuildIcon(guild.iconId));
    screen::setText(screen::child(content, "name"), guild.name);
    screen::setText(screen::child(content, "member_num"),
                    intToString(guild.memberCount) + "/" + intToString(kMaxMembers));
    screen::setText(screen::child(content, "ring"), intToString(guild.totalRing));
    screen::setText(screen::child(content, "type"), guildJoinTypeText(static_cast<unsigned>(guild.joinType)));
    screen::setText(screen::child(content, "label_member"), screen::text("TID_MEMBER"));
    screen::setText(screen::child(content, "label_ring"), screen::text("TID_RINGEX"));
    screen::setText(screen::child(content, "tips"), screen::text("TID_CLICK_DETAILS"));
    return cell;
}

void GuildCastleWindow::tableCellTouched(wren::extension::TableView* table, wren::extension::TableViewCell* cell,
                                         wren::Touch* touch) {
    if (!table || !cell) return;
    // Opening another state or calling the scripts may let go of this window, so it is held until
    // the touch has been dealt with.
    const screen::Held self(this);
    const ssize_t index = cell->getIndex();
    table->setTag(static_cast<int32_t>(index));
    Widget* content = castleCellContent(cell);
    if (table == guildTable_ || table == searchTable_) {
        if (index >= 0 && static_cast<size_t>(index) < guilds_.size()) {
            PushGuildViewState::open(guilds_[static_cast<size_t>(index)].id, GameWorld::instance().race());
        }
    }
    if (content) content->setColor(kCastleTouchedRow);
    // The row highlighted before goes back to white, unless it is the very widget that was just
    // darkened.
    if (index != selectedRow_ && highlightedCell_ && highlightedCell_ != content) highlightedCell_->setColor(kCastleWhite);
    if (table == memberTable_) {
        if (index < 0 || static_cast<size_t>(index) >= members_.size()) return;
        int32_t me = 0;
        // The player's own row has no menu. It still becomes the selected row, so that the next
        // touch is compared with it, but it keeps its white colour.
        if (callScriptForInt("UserManage.getMeId", me) && me == members_[static_cast<size_t>(index)].id) {
            screen::setActive(memberMenu_, false);
            highlightedCell_ = content;
            selectedRow_ = static_cast<int32_t>(index);
            if (content) content->setColor(kCastleWhite);
            return;
        }
        // Must come before selectedRow_ is changed below: it compares the touched index with the
        // previous one to tell a second touch on the same row from a touch on a new row.
        onMemberRowTouched(index, content, touch);
    }
    highlightedCell_ = content;
    selectedRow_ = static_cast<int32_t>(index);
}

// The menu is placed at the point of the touch and does not move with the rows, so it is hidden as
// soon as they scroll.
void GuildCastleWindow::scrollViewDidScroll(wren::extension::ScrollView*) { screen::setActive(memberMenu_, false); }

// ---- member management --------------------------------------------------------------------

GuildCastleWindow::GuildMemMenu* GuildCastleWindow::menuItem(int32_t tag) {
    // Tags 1 and 2 are not in the list and give null, as does a tag whose widgets were missing in
    // wireMenu. The callers skip it then.
    for (GuildMemMenu& item : menuItems_) {
        if (item.button && item.button->getTag() == tag) return &item;
    }
    return nullptr;
}

void GuildCastleWindow::setMenuItemShown(int32_t tag, bool shown) {
    GuildMemMenu* item = menuItem(tag);
    if (!item) return;
    item->background->setVisible(shown);
    screen::setActive(item->button, shown);
}

void GuildCastleWindow::placeMenuItem(int32_t tag, int32_t slot) {
    GuildMemMenu* item = menuItem(tag);
    Widget* first = screen::child(memberMenu_, "Image_Bg_1");
    if (!item || menuItems_.empty() || !first) return;
    const float h = menuItems_.front().background->getBoundingBox().size.height;
    const auto s = static_cast<float>(slot);
    // Slots count from 1 and lie h - 30 apart, starting from the upper half of Image_Bg_1. With h
    // = 80, slot 1 adds 40 - 30 = 10 and slot 2 adds 120 - 60 = 60 to that base. The entry's
    // background and button get the same y.
    const float y = (2.0f * s - 1.0f) * h / 2.0f - 30.0f * s + first->getPositionY() +
                    first->getContentSize().height / 2.0f;
    item->background->setPositionY(y);
    item->button->setPositionY(y);
}

void GuildCastleWindow::onReceiveMeCareer(int32_t career) {
    // The post is stored whatever page is current, as the menu rules need it later; only the
    // buttons below depend on the page.
    myCareer_ = career;
    if (!currentPage_ || currentPage_ != myGuildPanel_) return;
    Widget* exit = screen::child(myGuildPanel_, "btn_exit_guild");
    if (!exit) return;
    showWidget(exit, true);
    exit->setTouchEnabled(true);
    // Mail and editing are for the chairman and the vice chairman. The exit button above is shown
    // for every post.
    const bool manages = career == kViceChairman || career == kChairman;
    for (const char* name : {"btn_send_mail", "btn_edit_guild"}) {
        Widget* button = screen::child(myGuildPanel_, name);
        if (!button) return;
        showWidget(button, manages);
        button->setTouchEnabled(manages);
    }
    // Every entry of a vice chairman, an elder or a member starts hidden; a touch on a
    // row shows what the post allows on it.
    if (career != kChairman) {
        for (const GuildMemMenu& item : menuItems_) setMenuItemShown(item.button->getTag(), false);
    }
}

void GuildCastleWindow::onMemberRowTouched(ssize_t index, Widget*, wren::Touch* touch) {
    const int32_t target = members_[static_cast<size_t>(index)].career;
    // Remembered so that selectedMember can tell whether the row still holds this member when a
    // menu entry is touched. The caller has already checked the index.
    menuMemberId_ = members_[static_cast<size_t>(index)].id;
    if (myCareer_ == kChairman) {
        // For a chairman each entry is shown first and those that do not fit the target's post are
        // hidden again. The remaining ones get slots from 1 without gaps, so a plain member's row
        // offers promotion in slot 1 and dismissal in slot 2.
        for (const GuildMemMenu& item : menuItems_) setMenuItemShown(item.button->getTag(), true);
        if (target == kViceChairman) {
            for (int32_t tag : {kPromoteElder, kDemoteElder, kPromoteMember}) setMenuItemShown(tag, false);
            placeMenuItem(kHandOverChair, 1);
            placeMenuItem(kDemoteViceChairman, 2);
            placeMenuItem(kDismiss, 3);
        } else if (target == kElder) {
            for (int32_t tag : {kHandOverChair, kDemoteViceChairman, kPromoteMember}) setMenuItemShown(tag, false);
            placeMenuItem(kPromoteElder, 1);
            placeMenuItem(kDemoteElder, 2);
            placeMenuItem(kDismiss, 3);
        } else if (target == kMember) {
            for (int32_t tag : {kHandOverChair, kDemoteViceChairman, kPromoteElder, kDemoteElder}) {
                setMenuItemShown(tag, false);
            }
            placeMenuItem(kPromoteMember, 1);
            placeMenuItem(kDismiss, 2);
        }
    } else if (myCareer_ == kViceChairman) {
        // A vice chairman gets at most these three entries; the others were hidden by
        // onReceiveMeCareer. On a row of equal or higher post they are all hidden, so only elders
        // and members can be managed. For lower posts neither branch runs and the entries stay
        // hidden.
        for (int32_t tag : {kPromoteMember, kDemoteElder, kDismiss}) setMenuItemShown(tag, true);
        if (target == kViceChairman || target == kChairman) {
            for (const GuildMemMenu& item : menuItems_) setMenuItemShown(item.button->getTag(), false);
        } else if (target == kElder) {
            setMenuItemShown(kPromoteMember, false);
            placeMenuItem(kDemoteElder, 1);
            placeMenuItem(kDismiss, 2);
        } else if (target == kMember) {
            setMenuItemShown(kDemoteElder, false);
            placeMenuItem(kPromoteMember, 1);
            placeMenuItem(kDismiss, 2);
        }
    }
    if (!memberMenu_) return;
    // A second touch on the selected row closes an open menu or opens a closed one, while a touch
    // on another row opens it there.
    const bool shown = index == selectedRow_ ? !memberMenu_->isVisible() : true;
    screen::setActive(memberMenu_, shown);
    // The touch comes in screen coordinates, but the menu is a child of the panel, so the point is
    // converted first.
    if (touch && panel()) memberMenu_->setPosition(panel()->convertToNodeSpace(touch->getLocation()));
}

const GuildCastleWindow::GuildMemberCell* GuildCastleWindow::selectedMember() const {
    // The row can lie past the end when a shorter list has come in since it was chosen.
    if (selectedRow_ < 0 || static_cast<size_t>(selectedRow_) >= members_.size()) return nullptr;
    // A reload may have put another member in the row (the first row is taken as the
    // selected one again): only the member the menu was opened on is acted on.
    const GuildMemberCell& member = members_[static_cast<size_t>(selectedRow_)];
    return member.id == menuMemberId_ ? &member : nullptr;
}

void GuildCastleWindow::onMenuItemTouched(wren::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    const int32_t tag = castleTagOf(sender);
    // The rows may have been loaded anew, fewer of them, while the menu was open.
    const GuildMemberCell* chosen = selectedMember();
    if (!chosen) {
        screen::setActive(memberMenu_, false);
        return;
    }
    // A copy, because the calls below can load the rows again and the pointer into members_ would
    // not survive that.
    const GuildMemberCell member = *chosen;
    // Indexed by the entry's tag and giving the post to assign: place 3 holds kChairman, place 6
    // kMember. The first three places are fillers. A new entry that changes a post needs a place
    // here as well as a case below.
    static const int32_t kNewPost[] = {0, 0, 0, kChairman, kElder, kViceChairman, kMember, kElder};
    switch (tag) {
    case kViewProfile: PushOtherPlayerState::open(member.id, true, false); break;
    case kVisitBase:
        // Hidden first, which gives touch and movement back to the controller before the game mode
        // changes.
        setShown(false);
        GameController::instance().setGameMode(1);
        pushVisitPlayer::open(member.id, false, 0, 0);
        break;
    case kHandOverChair:
    case kDemoteViceChairman:
    case kPromoteElder:
    case kDemoteElder:
    case kPromoteMember:
        callScriptWith("GuildManage.manageposition", 2, [&](kestrel::ScriptSystem& s) {
            s.pushInt(member.id);
            s.pushInt(kNewPost[tag]);
        });
        break;
    case kDismiss:
        // The name is the player's own: it fills the text only as its argument.
        screen::setText(screen::child(firePanel_, "Label_fire_name"),
                        screen::format("TID_SURE_FIRE", {member.name.c_str()}));
        // The rows must not react under the question; onFireAnswer turns them on again for either
        // answer.
        setTablesTouchEnabled(false);
        break;
    default: break;
    }
    screen::setActive(memberMenu_, false);
    if (tag == kDismiss) castleSetPageShown(firePanel_, true);
}

void GuildCastleWindow::onFireAnswer(wren::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    if (castleTagOf(sender) != 0) {
        // The member is looked up again at this moment, since the list may have been reloaded
        // while the question was open. If the row now holds someone else, nobody is dismissed.
        if (const GuildMemberCell* member = selectedMember()) {
            callScriptWithInt("GuildManage.fireMember", member->id);
        }
    }
    castleSetPageShown(firePanel_, false);
    if (memberTable_) memberTable_->setTouchEnabled(true);
}

void GuildCastleWindow::onExitGuildTouched(wren::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    int32_t post = 0;
    // A chairman may leave only as the last member: with memberCount_ at 2 the request is refused,
    // with 1 it goes through. The count is the one from the last base information.
    if (callScriptForInt("UserManage.getMePt", post) && post == kChairman && memberCount_ > 1) {
        screen::refusalTip(screen::text("TID_CANNOT_EXIT"));
        return;
    }
    callScriptFunction("GuildManage.quitGuild");
    bool fired = false;
    // If the player turns out to be dismissed already, the window closes at once. Otherwise the
    // outcome arrives as USER_EVT_EXIT_GUILD.
    if (callScriptForBool("GuildManage.checkIsFired", fired) && fired) {
        setShown(false);
        members_.clear();
    }
}

void GuildCastleWindow::onSendMailTouched(wren::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    setShown(false);
    AppGame::instance()->openState("SendGuildMailState", STATE_ACTION_NONE);
}

// ---- creation and editing ------------------------------------------------------------------

int32_t GuildCastleWindow::joinTypeLeft(int32_t value) {
    // Steps down in a circle: 2, 1, 0 and then 2 again. Values outside the range are brought back
    // into it: 3 and anything below 0 give 2, anything above 3 gives 0.
    if (value < 1 || value == 3) return 2;
    if (value > 3) return 0;
    return value - 1;
}

// The way back from joinTypeLeft: 0, 1, 2 and then 0 again. Outside the range -1 gives 0, lower
// values give 2 and higher ones give 0.
int32_t GuildCastleWindow::joinTypeRight(int32_t value) {
    if (value >= 2 || value == -1) return 0;
    if (value < -1) return 2;
    return value + 1;
}

// Steps of 200 below 2000 and of 100 from there to 3200, then back to 0: 1800 gives 2000, 2000
// gives 2100, and 3200 would give 3300 and so becomes 0.
int32_t GuildCastleWindow::trophiesRight(int32_t value) {
    // Tags hold what this window put there; the sum is taken wide all the same.
    const int64_t next = static_cast<int64_t>(value) + (value < 2000 ? 200 : 100);
    return next > 3200 ? 0 : static_cast<int32_t>(next);
}

int32_t GuildCastleWindow::trophiesLeft(int32_t value) {
    // Zero is treated as 3300, one step past the top, so that going left from 0 gives 3200. The
    // comparison includes 2000 to mirror trophiesRight: 2100 gives 2000 and 2000 gives 1800.
    const int64_t from = value < 1 ? 3300 : value;
    return static_cast<int32_t>(from - (from <= 2000 ? 200 : 100));
}

void GuildCastleWindow::onCreateTab(wren::Ref* sender, TouchType type) {
    if (type == TouchType::BEGAN) raiseTab(sender);
    if (type != TouchType::ENDED || !selectTab(dynamic_cast<Widget*>(sender), createPanel_)) return;
    if (wren::ui::TextField* name = castleField(createPanel_, "guild_name")) {
        name->setPlaceHolder(screen::text("TID_INPUT_GUILD_NAME_PLEASE"));
    }
    if (wren::ui::TextField* ad = castleField(createPanel_, "input_guild_ad")) {
        ad->setPlaceHolder(screen::text("TID_INPUT_GUILD_BU_PLEASE"));
    }
    if (Widget* joinType = screen::child(createPanel_, "type_name")) {
        // On this page the tag holds the value and the text only displays it: onCreateGuildTouched
        // reads the tags. Type, trophies and icon start again at 0, 0 and 1 with each visit to the
        // tab, while text already typed is not cleared.
        joinType->setTag(0);
        screen::setText(joinType, guildJoinTypeText(0));
    }
    screen::setText(screen::child(createPanel_, "btn_browse"), screen::text("TID_BROWSE_GUILD_ICON"));
    if (Widget* ring = screen::child(createPanel_, "ring_num")) {
        ring->setTag(0);
        screen::setText(ring, "0");
    }
    if (Widget* icon = screen::child(createPanel_, "guild_icon")) {
        castleShowFrame(icon, TextureController::instance()->getGuildIcon(1));
        icon->setTag(1);
    }
    // Shown straight away, since the page waits for no answer from the scripts.
    castleSetPageShown(createPanel_, true);
    updateCreateCost();
    setTablesTouchEnabled(false);
}

void GuildCastleWindow::updateCreateCost() {
    const int32_t cost = castleScriptInt("GuildManage.getCreatGuildCost", 0);
    // Stays 0 when the scripts give no amount, and any cost above 0 then appears as not
    // affordable.
    int32_t have = 0;
    callScriptWith(
        "ResouceMgr.getResouceWithId", 1, 1, [](kestrel::ScriptSystem& s) { s.pushUInt(DataKeys::crystal); },
        [&have](kestrel::ScriptSystem& s) { have = s.popInt(); });
    Widget* start = screen::child(createPanel_, "btn_start_guild");
    Widget* num = screen::child(start, "num");
    if (!start) return;
    // The scripts decide whether the guild is made: the button stays pressable.
    if (have < cost) {
        start->setTag(0);
        if (num) num->setColor(kCastleShortCost);
    } else {
        start->setTag(1);
        if (num) num->setColor(kCastleWhite);
        BaseAppState::normalWidget(start);
    }
    screen::setText(num, intToString(cost));
}

void GuildCastleWindow::payCreateCost() {
    int32_t cost = 0;
    // Without a known cost nothing is taken.
    if (!callScriptForInt("GuildInfo.getCreateGuildCost", cost)) return;
    callScriptWith(
        "ResouceMgr.costResouce", 2, 2,
        [cost](kestrel::ScriptSystem& s) {
            // The order of the pushes is the order of the script function's arguments: the
            // resource first, then the amount.
            s.pushUInt(DataKeys::crystal);
            s.pushInt(cost);
        },
        [](kestrel::ScriptSystem&) {});
}

// Only the create page and its clone have the selectors. On any other page the result is null, and
// stepSelector does nothing.
wren::ui::Widget* GuildCastleWindow::selectorPage() const {
    if (!currentPage_) return nullptr;
    if (currentPage_ == createPanel_) return createPanel_;
    if (editPanel_ && currentPage_ == editPanel_) return editPanel_;
    return nullptr;
}

// The tag is the value and the text follows it. With trophiesRight a tag of 2000 becomes 2100 and
// the label shows 2100. Both pages use the same child names, so the name alone picks the selector.
void GuildCastleWindow::stepSelector(const char* name, int32_t (*step)(int32_t), bool asJoinType) {
    Widget* value = screen::child(selectorPage(), name);
    if (!value) return;
    const int32_t next = step(value->getTag());
    value->setTag(next);
    screen::setText(value, asJoinType ? guildJoinTypeText(static_cast<unsigned>(next)) : intToString(next));
}

void GuildCastleWindow::onTypeLeft(wren::Ref*, TouchType type) {
    if (type == TouchType::ENDED) stepSelector("type_name", &joinTypeLeft, true);
}

void GuildCastleWindow::onTypeRight(wren::Ref*, TouchType type) {
    if (type == TouchType::ENDED) stepSelector("type_name", &joinTypeRight, true);
}

void GuildCastleWindow::onRingLeft(wren::Ref*, TouchType type) {
    if (type == TouchType::ENDED) stepSelector("ring_num", &trophiesLeft, false);
}

void GuildCastleWindow::onRingRight(wren::Ref*, TouchType type) {
    if (type == TouchType::ENDED) stepSelector("ring_num", &trophiesRight, false);
}

void GuildCastleWindow::onCreateGuildTouched(wren::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    // Refused while a defence is awaited, before any of the input is looked at.
    if (castleWaitsForDefence()) {
        screen::refusalTip(screen::text("TID_FIGHT"));
        return;
    }
    const std::string name = castleFieldText(createPanel_, "guild_name");
    if (name.empty()) {
        screen::refusalTip(screen::text("TID_GUILD_NAME_TOOSHORT"));
        return;
    }
    Widget* icon = screen::child(createPanel_, "guild_icon");
    int32_t iconId = icon ? icon->getTag() : 1;
    const int32_t icons = castleScriptInt("Texture.getGuildIconNum", 1);
    // The tag is checked against the number of icons there are: with 12 icons a tag of 15 falls
    // back to icon 1, and so does 0.
    if (iconId < 1 || iconId > icons) iconId = 1;
    Widget* joinType = screen::child(createPanel_, "type_name");
    Widget* ring = screen::child(createPanel_, "ring_num");
    const int32_t join = joinType ? joinType->getTag() : 0;
    const int32_t trophies = ring ? ring->getTag() : 0;
    wren::ui::TextField* ad = castleField(createPanel_, "input_guild_ad");
    // Without the announcement field nothing is sent at all, unlike a missing type or trophy
    // widget, which counts as 0.
    if (!ad) return;
    const std::string announcement = ad->getText();
    // The player's texts go as plain string values.
    callScriptWith("GuildManage.setCreateGuildInfo", 5, [&](kestrel::ScriptSystem& s) {
        // Name, icon, join type, trophies, announcement: the pushes follow the script function's
        // argument order, and there must be as many as the 5 given above.
        s.pushString(name.c_str());
        s.pushInt(iconId);
        s.pushInt(join);
        s.pushInt(trophies);
        s.pushString(announcement.c_str());
    });
    // This call carries no arguments, so the details have to be set by the call before it. The
    // outcome comes later as USER_EVT_CREATE_GUILD.
    callScriptFunction("GuildManage.costResouce");
}

void GuildCastleWindow::onAdFieldEvent(wren::Ref* sender, wren::ui::TextField::EventType type) {
    // setup binds this to the create page's field. The edit page hands its own field to the same
    // adLines_ through followText.
    adLines_.onFieldEvent(dynamic_cast<wren::ui::TextField*>(sender), type);
}

// While the picker is up the tabs are switched off and the title changes. Hiding it also empties
// the list, so buildFlagList starts from an empty one each time.
void GuildCastleWindow::showFlagPicker(bool shown) {
    castleSetPageShown(flagPanel_, shown);
    screen::setActive(layoutChild("bg_btn"), !shown);
    screen::setText(screen::child(layoutChild("window"), "title"),
                    screen::text(shown ? "TID_GUILD_FLAG" : "TID_BTN_GUILD"));
    if (!shown) {
        auto* list = dynamic_cast<wren::ui::ListView*>(screen::child(screen::child(flagPanel_, "Image_List_Bg"), "List_Flag"));
        if (list) list->removeAllItems();
    }
}

void GuildCastleWindow::onBrowseFlagTouched(wren::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    showFlagPicker(true);
    // The page is hidden, but currentPage_ keeps pointing at it: confirming or going back uses
    // that to return to the create or the edit page.
    castleSetPageShown(currentPage_, false);
    screen::setVisible(backButton_, true);
    if (backButton_) backButton_->setTouchEnabled(true);
    buildFlagList();
}

void GuildCastleWindow::buildFlagList() {
    auto* list = dynamic_cast<wren::ui::ListView*>(screen::child(screen::child(flagPanel_, "Image_List_Bg"), "List_Flag"));
    if (!list) return;
    screen::setText(screen::child(flagPanel_, "Button_Ensure"), screen::text("TID_BTN_OK"));
    Widget* model = screen::child(flagPanel_, "Panel_List_Cell");
    screen::setActive(model, false);
    const int32_t count = std::max(castleScriptInt("Texture.getNumGuildIcon", 0), 0);
    // Rounds up so that a part-filled row counts: 10 flags at 4 to a row give (10 + 3) / 4 = 3
    // rows.
    const int32_t rows = (count + kFlagsPerRow - 1) / kFlagsPerRow;
    for (int32_t r = 0; model && r < rows; ++r) {
        Widget* row = model->clone();
        if (!row) break;
        row->setName(kCastleFlagRowName);
        screen::setActive(row, true);
        list->pushBackItem(row);
    }
    // The last row is cloned with all its places, so the surplus ones are removed. In the same
    // example 10 % 4 = 2, and places 2 and 3 go.
    if (count % kFlagsPerRow != 0 && !list->getItems().empty()) {
        Widget* last = list->getItems().back();
        for (int32_t k = count % kFlagsPerRow; k < kFlagsPerRow; ++k) {
            if (Widget* gone = screen::child(last, ("Image_Bg_" + std::to_string(k)).c_str())) gone->removeFromParent();
        }
    }
    setTablesTouchEnabled(false);
    // Comes last because it looks for its flags in the rows just added.
    fillFlagList(count);
}

void GuildCastleWindow::fillFlagList(int32_t count) {
    auto* list = dynamic_cast<wren::ui::ListView*>(screen::child(screen::child(flagPanel_, "Image_List_Bg"), "List_Flag"));
    if (!list) return;
    const auto& rows = list->getItems();
    for (int32_t i = 0; i < count; ++i) {
        // The flag's number gives its row and its place in it: at 4 to a row, flag 5 is place 1 of
        // row 1 and gets icon id 6, since icon ids start at 1.
        const auto r = static_cast<ssize_t>(i / kFlagsPerRow);
        if (r >= rows.size()) break;
        const std::string number = std::to_string(i % kFlagsPerRow);
        Widget* background = screen::child(rows.at(r), ("Image_Bg_" + number).c_str());
        Widget* flag = screen::child(background, ("Image_Flag_" + number).c_str());
        if (!background || !flag) continue;
        castleShowFrame(flag, TextureController::instance()->getGuildIcon(i + 1));
        flag->setTag(i + 1);
        castleBind(flag, this, &GuildCastleWindow::onFlagTouched);
        flag->setTouchEnabled(true);
        background->setTag(0);
        // The picker opens with icon 1 chosen, whatever the page shows, and the preview set after
        // the loop agrees with that.
        if (i == 0) {
            std::string chosen;
            if (castleScriptFrame("Texture.getGuildIconBg", 1, chosen)) castleShowFrame(background, chosen);
            selectedFlag_ = flag;
            selectedIconId_ = 1;
        }
    }
    castleShowFrame(screen::child(screen::child(flagPanel_, "Image_Choiced"), "Image_Cur_Flag"),
              TextureController::instance()->getGuildIcon(1));
}

void GuildCastleWindow::onFlagTouched(wren::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    auto* flag = dynamic_cast<Widget*>(sender);
    if (!flag) return;
    const int32_t id = flag->getTag();
    // Touching the chosen flag again changes nothing, so the frames are not loaded a second time.
    if (id == selectedIconId_) return;
    std::string frame;
    if (castleScriptFrame("Texture.getGuildIcon", id, frame)) {
        castleShowFrame(screen::child(screen::child(flagPanel_, "Image_Choiced"), "Image_Cur_Flag"), frame);
    }
    // The old flag's background is put back to normal before selectedFlag_ is overwritten. The
    // frame belongs to the flag's parent, not to the flag itself.
    if (selectedFlag_) {
        std::string normal, chosen;
        if (castleScriptFrame("Texture.getGuildIconBg", 0, normal)) {
            castleShowFrame(dynamic_cast<Widget*>(selectedFlag_->getParent()), normal);
        }
        if (castleScriptFrame("Texture.getGuildIconBg", 1, chosen)) castleShowFrame(dynamic_cast<Widget*>(flag->getParent()), chosen);
    }
    selectedIconId_ = id;
    selectedFlag_ = flag;
}

void GuildCastleWindow::onFlagConfirmed(wren::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    showFlagPicker(false);
    castleSetPageShown(currentPage_, true);
    // On the edit page the back button stays, because there it still leads to the own-guild page.
    if (currentPage_ && currentPage_ == createPanel_) screen::setVisible(backButton_, false);
    if (Widget* icon = screen::child(currentPage_, "guild_icon")) {
        std::string frame;
        // Picture and tag change together: if the scripts give no frame, the page keeps its former
        // icon and the id that goes with it.
        if (castleScriptFrame("Texture.getGuildIcon", selectedIconId_, frame)) {
            castleShowFrame(icon, frame);
            icon->setTag(selectedIconId_);
        }
    }
    // showFlagPicker(false) has removed the rows, so the pointer must not be kept. Id 0 matches no
    // flag, since their ids start at 1.
    selectedFlag_ = nullptr;
    selectedIconId_ = 0;
}

void GuildCastleWindow::onBackTouched(wren::Ref*, TouchType type) {
    if (type != TouchType::ENDED) return;
    screen::setVisible(backButton_, false);
    // Going back has two levels. An open picker is closed first and its page shown again, with the
    // button restored on the edit page, which has one more level to leave.
    if (flagPanel_ && flagPanel_->isVisible()) {
        showFlagPicker(false);
        castleSetPageShown(currentPage_, true);
        if (editPanel_ && currentPage_ == editPanel_) screen::setActive(backButton_, true);
        return;
    }
    // Nothing lies behind the own-guild and create pages. From the pages that remain, such as the
    // edit page, the way leads to the own-guild page.
    if (!currentPage_ || currentPage_ == myGuildPanel_ || currentPage_ == createPanel_) return;
    castleSetPageShown(currentPage_, false);
    callScriptFunction("GuildManage.getMeGuildId");
    currentPage_ = myGuildPanel_;
    if (memberTable_) memberTable_->setTouchEnabled(true);
    castleSetPageShown(myGuildPanel_, true);
}

void GuildCastleWindow::onEditGuildTouched(wren::Ref*, TouchType type) {
    if (type != TouchType::ENDED || !createPanel_) return;
    // The edit page is a fresh clone of the create page, so both keep the same child names and can
    // share selectorPage, the flag picker and the wiring. An earlier clone is removed only once
    // the new one exists.
    Widget* page = createPanel_->clone();
    if (!page) return;
    if (editPanel_) editPanel_->removeFromParent();
    if (currentPage_) castleSetPageShown(currentPage_, false);
    editPanel_ = page;
    currentPage_ = page;
    castleSetPageShown(page, true);
    panel()->addChild(page);
    screen::setVisible(memberMenu_, false);
    screen::setActive(backButton_, true);
    setTablesTouchEnabled(false);
    screen::setVisible(screen::child(page, "bg_input"), false);
    if (wren::ui::TextField* name = castleField(page, "guild_name")) {
        // The name is shown for information only: it is coloured as fixed, takes no touch, and
        // onSaveEditTouched does not send it.
        name->setColor(kCastleFixedName);
        name->setTouchEnabled(false);
        name->setMaxLengthEnabled(false);
        name->cleanup();
        std::string text;
        callScriptForString("GuildManage.getMeGuildName", text);
        name->setText(text);
    }
    if (wren::ui::TextField* ad = castleField(page, "input_guild_ad")) {
        ad->setTouchEnabled(true);
        std::string text;
        callScriptForString("GuildManage.getMeGuildBu", text);
        ad->setText(text);
        // Called after the stored text has been put in, so that the line handling starts from that
        // text.
        adLines_.followText(ad);
    }
    // Reads editPanel_, so it can run only after the clone has been stored there.
    prepareEditPage();
}

void GuildCastleWindow::prepareEditPage() {
    Widget* page = editPanel_;
    if (!page) return;
    static const std::pair<const char*, const char*> kCaptions[] = {{"label_guild_name", "TID_GUILD_NAME"},
                                                                    {"label_guild_icon", "TID_GUILD_ICON"},
                                                                    {"label_type", "TID_TYPE"},
                                                                    {"label_ring", "TID_NEED_RING"},
                                                                    {"label_guild_ad", "TID_GUILD_AD"}};
    for (const auto& [name, text] : kCaptions) screen::setText(screen::child(page, name), screen::text(text));
    // The page starts from the guild as it last came, so that saving one change keeps
    // the rest.
    if (Widget* joinType = screen::child(page, "type_name")) {
        // As on the create page the tags carry the values that will be sent. With a stored need of
        // 1200 the tag starts at 1200, and one step to the right makes it 1400.
        joinType->setTag(ownGuild_.joinType);
        screen::setText(joinType, guildJoinTypeText(static_cast<unsigned>(ownGuild_.joinType)));
    }
    if (Widget* ring = screen::child(page, "ring_num")) {
        ring->setTag(ownGuild_.needRing);
        screen::setText(ring, intToString(ownGuild_.needRing));
    }
    if (Widget* icon = screen::child(page, "guild_icon")) {
        castleShowFrame(icon, TextureController::instance()->getGuildIcon(ownGuild_.iconId));
        icon->setTag(ownGuild_.iconId);
    }
    if (wren::ui::TextField* ad = castleField(page, "input_guild_ad")) {
        ad->setColor(kCastleEditedAd);
        ad->setPlaceHolder(screen::text("TID_INPUT_GUILD_BU_PLEASE"));
    }
    Widget* browse = screen::child(page, "btn_browse");
    screen::setText(browse, screen::text("TID_BROWSE_GUILD_ICON"));
    castleBind(browse, this, &GuildCastleWindow::onBrowseFlagTouched);
    // The true gives the start button the saving handler in place of the creating one.
    wireCreatePage(page, true);
    if (Widget* save = screen::child(page, "btn_start_guild")) {
        // The button's children come from the create page, among them the number showing the
        // creation cost, which does not belong on a save button.
        save->removeAllChildren();
        screen::setText(save, screen::text("TID_SAVE_EDIT"));
    }
}

void GuildCastleWindow::onSaveEditTouched(wren::Ref*, TouchType type) {
    if (type != TouchType::ENDED || !editPanel_) return;
    screen::setVisible(backButton_, false);
    Widget* icon = screen::child(editPanel_, "guild_icon");
    Widget* joinType = screen::child(editPanel_, "type_name");
    Widget* ring = screen::child(editPanel_, "ring_num");
    // The values come from the tags set by prepareEditPage and changed by the arrows and the
    // picker. A missing widget is sent as 0.
    const int32_t iconId = icon ? icon->getTag() : 0;
    const int32_t join = joinType ? joinType->getTag() : 0;
    const int32_t trophies = ring ? ring->getTag() : 0;
    const std::string announcement = castleFieldText(editPanel_, "input_guild_ad");
    callScriptWith("GuildManage.changeGuild", 4, [&](kestrel::ScriptSystem& s) {
        // Icon, join type, trophies, announcement: four pushes for the 4 given above, in the
        // script function's order. The page stays current after the call, because onUserEvent
        // accepts the answer, a load with result 5, only while it is.
        s.pushInt(iconId);
        s.pushInt(join);
        s.pushInt(trophies);
        s.pushString(announcement.c_str());
    });
}
