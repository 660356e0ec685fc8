/*
 * Runs a ranking popup with three tabs, where each page is fed by a source object that the state
 * creates and deletes. openState finds the widgets in the loaded layout, binds the touches, sets
 * the texts and initialises the sources before it asks one for data, so the widget pointers are
 * null until it has run. A tab touch then goes through showTab, which puts away the other two
 * pages and requests data for the chosen one. The close button, the cover and the back key all end
 * in requestClose, which hands the state to its owner.
 */
#include "src/state/social/GameRankState.h"

#include <utility>

#include "src/app/AppGame.h"
#include "src/script/ScriptCall.h"
#include "src/state/social/CampItemSource.h"
#include "src/state/social/GuildItemSource.h"
#include "src/state/social/PlayerItemSource.h"
#include "src/ui/ScreenWidgets.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Widget.h"

namespace {

using wren::ui::Widget;

const wren::Color3B kRankTabOn(245, 187, 118);
const wren::Color3B kRankTabOff(179, 169, 157);

// A page missing from the layout is skipped, so callers can pass the looked-up pointers without
// testing them.
void setPage(Widget* page, bool shown) {
    if (!page) return;
    page->setEnabled(shown);
    page->setVisible(shown);
}

}  // namespace

// The sources receive this state while it is still being built. Its panel pointers are null at
// that point and are filled by openState, before init is called on the sources.
GameRankState::GameRankState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile),
      guildSource_(new GuildItemSource(this)),
      campSource_(new CampItemSource(this)),
      playerSource_(new PlayerItemSource(this)) {
    guildSource_->setUserEventEnabled(true);
    campSource_->setUserEventEnabled(true);
    playerSource_->setUserEventEnabled(true);
}

GameRankState::~GameRankState() {
    // Repeats the removal done in closeState, for a state destroyed without being closed. It comes
    // before the sources are deleted.
    KeyBackController::instance()->removeListener(this);
    delete guildSource_;
    delete campSource_;
    delete playerSource_;
}

bool GameRankState::openState(State_Action action) {
    // The base must open first: the lookups below start from root(). If it fails, nothing has been
    // bound or requested.
    if (!BaseAppState::openState(action)) return false;
    Widget* layout = root();
    playerPanel_ = screen::find(layout, "PlayerPanel");
    guildPanel_ = screen::find(layout, "GuildPanel");
    campPanel_ = screen::find(layout, "CampPanel");
    campButton_ = screen::find(layout, "CampButton");
    guildButton_ = screen::find(layout, "GuildButton");
    playerButton_ = screen::find(layout, "PlayerButton");
    onTouchEnded(campButton_, [this] { showTab(Tab::Camp); });
    onTouchEnded(guildButton_, [this] { showTab(Tab::Guild); });
    onTouchEnded(playerButton_, [this] { showTab(Tab::Player); });
    for (const char* name : {"CloseButton", "mainCover"}) {
        onTouchEnded(screen::find(layout, name), [this] {
            // Closing can let go of the state while its own touch handler is still running, so it
            // is held until the lambda ends.
            screen::Held hold(this);
            KeyBackController::instance()->dropTop();
            requestClose();
        });
    }
    screen::setVisible(screen::child(campPanel_, "Panel_cell"), false);
    setTexts();
    // Read before the sources are initialised, because they can ask for it through myPlayerId().
    callScriptForInt("UserManage.getMeId", myPlayerId_);
    guildSource_->init();
    playerSource_->init();
    campSource_->init();
    initialLook();
    KeyBackController::instance()->addListener(this);
    // Only the camp source is asked here, since initialLook has just put the camp page on show.
    // The other two wait for showTab.
    campSource_->request();
    return true;
}

// The action passed in is ignored: the base is told to slide out whatever the caller asked for.
void GameRankState::closeState(State_Action) {
    initialLook();
    campSource_->hide();
    guildSource_->hide();
    playerSource_->hide();
    KeyBackController::instance()->removeListener(this);
    BaseAppState::closeState(STATE_ACTION_SLIDE_OUT);
}

void GameRankState::requestClose() { owner()->closeState(this); }

void GameRankState::onKeyBack() { requestClose(); }

// Sets the camp tab as the chosen one without requesting data, which lets closeState use it too. A
// chosen tab has its button hidden, the same rule as in showTab, so it cannot be touched again.
void GameRankState::initialLook() {
    setPage(guildPanel_, false);
    setPage(playerPanel_, false);
    setPage(campPanel_, true);
    screen::setVisible(campButton_, false);
    screen::setVisible(guildButton_, true);
    screen::setVisible(playerButton_, true);
    Widget* background = screen::find(root(), "BgImage");
    if (Widget* label = screen::child(background, "CampLable")) label->setColor(kRankTabOn);
    for (const char* name : {"GuildLable", "PlayerLable"}) {
        if (Widget* label = screen::child(background, name)) label->setColor(kRankTabOff);
    }
}

// Puts the other pages away before the new one is shown and its data requested. For Tab::Guild the
// camp and player sources are hidden, selected becomes 1, GuildLable takes the bright colour,
// select_guild_bg1 appears and line_guildbt disappears.
void GameRankState::showTab(Tab tab) {
    screen::Held hold(this);
    if (tab != Tab::Guild) {
        setPage(guildPanel_, false);
        guildSource_->hide();
    }
    if (tab != Tab::Player) {
        setPage(playerPanel_, false);
        playerSource_->hide();
    }
    if (tab != Tab::Camp) {
        setPage(campPanel_, false);
        campSource_->hide();
    }
    setPage(tab == Tab::Camp ? campPanel_ : tab == Tab::Guild ? guildPanel_ : playerPanel_, true);
    screen::setVisible(campButton_, tab != Tab::Camp);
    screen::setVisible(guildButton_, tab != Tab::Guild);
    screen::setVisible(playerButton_, tab != Tab::Player);
    Widget* background = screen::find(root(), "BgImage");
    // The three arrays share one order, camp, guild, player, which must also match the numbers
    // given to selected below.
    static const char* const kLabels[] = {"CampLable", "GuildLable", "PlayerLable"};
    static const char* const kMarks[] = {"select_camp_bg1", "select_guild_bg1", "select_player_bg1"};
    static const char* const kLines[] = {"line_campbt", "line_guildbt", "line_playerbt"};
    const int selected = tab == Tab::Camp ? 0 : tab == Tab::Guild ? 1 : 2;
    for (int i = 0; i < 3; ++i) {
        if (Widget* label = screen::child(background, kLabels[i])) label->setColor(i == selected ? kRankTabOn : kRankTabOff);
        screen::setVisible(screen::child(background, kMarks[i]), i == selected);
        screen::setVisible(screen::child(background, kLines[i]), i != selected);
    }
    if (tab == Tab::Camp) {
        campSource_->request();
    } else if (tab == Tab::Guild) {
        guildSource_->request();
    } else {
        playerSource_->request();
    }
}

void GameRankState::setTexts() {
    Widget* layout = root();
    Widget* background = screen::find(layout, "BgImage");
    static const std::pair<const char*, const char*> kTabTexts[] = {{"CampLable", "TID_CAMP_RANK_NAME"},
                                                                     {"GuildLable", "TID_CAMP_UNION_NAME"},
                                                                     {"PlayerLable", "TID_CAMP_PERSON_NAME"},
                                                                     {"title", "TID_RANK"}};
    for (const auto& [name, id] : kTabTexts) setWidgetText(screen::child(background, name), translatedText(id));
    Widget* page = screen::child(background, "CampPanel");
    // If BgImage has no CampPanel child, the names are looked up from the root of the layout
    // instead.
    auto inPage = [page, layout](const char* name) { return screen::find(page ? page : layout, name); };
    setWidgetText(screen::child(screen::child(page, "bg_loading_ring"), "name"), translatedText("TID_RING"));
    static const std::pair<const char*, const char*> kPageTexts[] = {
        {"Label_Orc_Contribution", "TID_ORCS_PALYERS_CONTRIBUTION"},
        {"Label_Human_Contribution", "TID_HUMAN_PALYERS_CONTRIBUTION"},
        {"Label_Orc_Buff", "TID_CLICK_ICON_CHECK_BUFF"},
        {"Label_Human_Buff", "TID_CLICK_ICON_CHECK_BUFF"},
        {"label_human", "TID_MAN_NAME"},
        {"Label_orc", "TID_ORC_NAME"},
        {"Label_Buff", "TID_GET_WORLD_BUFF"},
        {"Label_tips_last_compare", "TID_LAST_CAMP_COMPARE"},
        {"Label_tips_cur_compare", "TID_CUR_CAMP_COMPARE"},
        {"text_camp_fight", "TID_CAMP_TOURNAMENT"}};
    for (const auto& [name, id] : kPageTexts) setWidgetText(inPage(name), translatedText(id));
    // Translated formats, perhaps downloaded: their slots are checked.
    setWidgetText(inPage("camp_first"), screen::format("TID_FIRST", {200}, 128));
    setWidgetText(inPage("camp_second"), screen::format("TID_SENCOND_THREE", {100}, 128));
    setWidgetText(inPage("camp_third"), screen::format("TID_FOUR_TEN", {50}, 128));
    setWidgetText(screen::child(screen::find(layout, "GuildItem"), "GuildMem"), translatedText("TID_MEMBER_NUM"));
    Widget* menu = screen::find(layout, "Image_Check_Bg");
    static const std::pair<const char*, const char*> kMenuTexts[] = {{"Button_Check_Info", "TID_DETAILS_MORE"},
                                                                      {"Button_Check_Guild", "TID_LOOK_GUILD"},
                                                                      {"Button_Visit", "TID_BTN_VIST"},
                                                                      {"Button_Invite", "TID_GUILD_INVITE"}};
    for (const auto& [name, id] : kMenuTexts) setWidgetText(screen::child(menu, name), translatedText(id));
}
