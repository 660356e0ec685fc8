/*
 * Fills the player ranking table and runs the small menu that opens on a tapped row. init() builds
 * the table and wires the menu, request() shows the table and asks the script for the list, and
 * the answering event makes the visitor hand over the rows before the table reloads. The table
 * then reads its cells from rows_, while a tap records the selected index that the menu buttons
 * later act on. init() must come before request(), and hide() drops the rows again.
 */
#include "src/state/social/PlayerItemSource.h"

#include <string>

#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/state/home/HomeState.h"
#include "src/state/player/LookPlayerState.h"
#include "src/state/player/OtherPlayerInfo.h"
#include "src/state/social/GameRankState.h"
#include "src/state/social/GuildViewState.h"
#include "src/state/social/RankRows.h"
#include "src/ui/KeyBackController.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/GameWorld.h"
#include "src/world/visuals/TextureController.h"
#include "wren/base/Touch.h"
#include "wren/extension/TableViewCell.h"
#include "wren/ui/Layout.h"

namespace {

using wren::ui::Widget;

// A guild id of 1 stands for no guild, both in a row and in the player's own id from the script.
constexpr int32_t kPlayerNoGuild = 1;

// Visibility and touch change together, so a hidden menu does not go on taking touches. Single
// menu buttons are switched through here too.
void setMenuShown(Widget* menu, bool shown) {
    if (!menu) return;
    menu->setVisible(shown);
    menu->setTouchEnabled(shown);
}

}  // namespace

PlayerItemSource::PlayerItemSource(GameRankState* owner) : owner_(owner) {}

// The listener registration and the table were both given this object, so both ties are cut before
// it goes.
PlayerItemSource::~PlayerItemSource() {
    setListening(false);
    releaseTable();
}

void PlayerItemSource::setListening(bool listening) { rankrows::listen(this, listening_, listening); }

void PlayerItemSource::releaseTable() { rankrows::release(tableView_); }

Widget* PlayerItemSource::rowTemplate() const {
    return owner_ ? screen::find(owner_->playerPanel(), "PlayerItem") : nullptr;
}

void PlayerItemSource::init() {
    Widget* root = owner_ ? owner_->root() : nullptr;
    if (!root) return;
    Widget* size = screen::find(root, "TableSize");
    menu_ = screen::find(root, "Image_Check_Bg");
    // The table of the last opening may outlive its layout: it is held until now.
    releaseTable();
    tableView_ = rankrows::makeTable(owner_->playerPanel(), size ? size->getContentSize() : wren::Size(), this, this);
    // The template stays hidden and disabled, yet cellSizeForTable() and tableCellAtIndex() still
    // read it.
    if (Widget* model = rowTemplate()) {
        model->setVisible(false);
        model->setEnabled(false);
    }
    // Index 0 with no row means nothing is highlighted yet. A first tap on row 0 still opens the
    // menu, because the toggle for an equal index goes by the menu's visibility.
    selectedIndex_ = 0;
    selectedRow_ = nullptr;
    for (const char* name : {"Button_Check_Info", "Button_Check_Guild", "Button_Visit", "Button_Invite"}) {
        // The lambda may keep the bare pointer, since the names are string literals and live as
        // long as the program.
        onTouchEnded(screen::child(menu_, name), [this, name] { onMenuButton(name); });
    }
}

void PlayerItemSource::onMenuButton(const char* name) {
    // Stays in scope until the return, past the calls into other states and scripts, because menu_
    // is used again after them.
    screen::Held hold(this);
    setMenuShown(menu_, false);
    if (selectedIndex_ < 0 || static_cast<size_t>(selectedIndex_) >= rows_.size()) return;
    // A copy, because hide() clears rows_ and a reference would dangle if a call below led there.
    const PlayerData row = rows_[static_cast<size_t>(selectedIndex_)];
    const std::string button = name;
    if (button == "Button_Check_Info") {
        PushOtherPlayerState::open(row.id, false, false);
    } else if (button == "Button_Check_Guild") {
        PushGuildViewState::open(row.guildId, GameWorld::instance().race());
    } else if (button == "Button_Visit") {
        setListening(false);
        KeyBackController::instance()->popToBottom();
        GameController::instance().setGameMode(1);
        pushVisitPlayer::open(row.id, false, 0, 0);
    } else {
        callScriptWithInt("GuildManage.inviteJoin", row.id);
    }
    setMenuShown(menu_, false);
}

void PlayerItemSource::request() {
    rankrows::showTable(tableView_, true);
    // Listening starts before the script call, so an answer sent during the call is not missed.
    setListening(true);
    screen::Held hold(this);
    callScriptFunction("Rank.getPlayerRankList");
}

void PlayerItemSource::hide() {
    rankrows::showTable(tableView_, false);
    setListening(false);
    // The table is not reloaded here. Cells it still holds are refused by the bounds check in
    // tableCellTouched().
    rows_.clear();
    setMenuShown(menu_, false);
}

bool PlayerItemSource::onUserEvent(kestrel::XEvent* event) {
    if (!event || event->m_type != kestrel::EVT_USER) return false;
    const auto& user = event->m_data.m_user;
    if (user.m_u0 != kRankEvent || user.m_u1 != kPlayerData) return false;
    screen::Held hold(this);
    // The visitor fills rows_ through onReceivePlayerRank(), so it has to run before reloadData()
    // asks for the count. One answer ends the listening, and the next list needs a new request().
    PlayerRankVisitor::visitPlayerRank(this);
    if (tableView_) tableView_->reloadData();
    setListening(false);
    return true;
}

void PlayerItemSource::onReceivePlayerRank(int32_t id, const char* name, int32_t level, int32_t extraA,
                                           int32_t guildId, const char* guildName, int32_t guildIcon, int32_t rings,
                                           int32_t extraB, int32_t changeKind, int32_t change) {
    // PlayerData takes its values in another order than they arrive: the icon precedes the guild
    // id, and level follows the change.
    rows_.emplace_back(id, name ? name : "", guildName ? guildName : "", guildIcon, guildId, extraA, changeKind,
                       change, level, rings, extraB);
}

wren::Size PlayerItemSource::cellSizeForTable(wren::extension::TableView*) {
    Widget* model = rowTemplate();
    return model ? model->getContentSize() : wren::Size();
}

ssize_t PlayerItemSource::numberOfCellsInTableView(wren::extension::TableView*) {
    return static_cast<ssize_t>(rows_.size());
}

wren::extension::TableViewCell* PlayerItemSource::tableCellAtIndex(wren::extension::TableView* table, ssize_t idx) {
    Widget* model = rowTemplate();
    const wren::Size& size = rankrows::keptTemplateSize(rankrows::kPlayerRows, model);
    wren::extension::TableViewCell* cell = nullptr;
    Widget* row = rankrows::prepareRow(table, model, size, idx, rows_.size(), {"PlayerRank", "RankImage"}, selectedRow_, selectedIndex_, cell);
    // With no row to fill, the cell goes back just as prepareRow() left it.
    if (!row) return cell;
    const PlayerData& data = rows_[static_cast<size_t>(idx)];
    loadFrame(screen::child(row, "Rank_Status"), TextureController::instance()->getRankChange(data.changeKind));
    // Names are the players' own: shown as they stand.
    setWidgetText(screen::child(row, "PlayerName"), data.name);
    setWidgetText(screen::child(row, "Player_Lv"), translatedText("TID_CHAR_LEVEL"));
    setWidgetText(screen::child(row, "Player_Ring_Num"), std::to_string(data.rings));
    setWidgetText(screen::child(row, "Player_Ring"), translatedText("TID_RING"));
    if (Widget* change = screen::child(row, "changeNum")) {
        setWidgetText(change, std::to_string(data.change));
        change->setColor(rankrows::changeColour(data.changeKind));
    }
    setWidgetText(screen::child(row, "Label_Lv"), std::to_string(data.level));
    screen::setVisible(screen::child(row, "Label_Guild"), false);
    screen::setVisible(screen::child(row, "Image_Guild_Icon"), false);
    return cell;
}

void PlayerItemSource::tableCellTouched(wren::extension::TableView*, wren::extension::TableViewCell* cell,
                                        wren::Touch* touch) {
    const ssize_t idx = cell ? cell->getIndex() : -1;
    Widget* row = rankrows::rowOf(cell);
    // A cell with no row behind it (left from an earlier list) is ignored.
    if (!row || idx < 0 || static_cast<size_t>(idx) >= rows_.size()) return;
    const PlayerData& data = rows_[static_cast<size_t>(idx)];
    // Compares with the previous selection, so selectedIndex_ may only be updated at the end. With
    // row 3 selected and its menu open, tapping 3 closes the menu, while tapping 5 keeps it open
    // for row 5.
    if (menu_) setMenuShown(menu_, idx == selectedIndex_ ? !menu_->isVisible() : true);
    // The old highlight goes off before the new one comes on; the other way round, tapping the
    // same row again would leave it unlit.
    if (selectedRow_) rankrows::setSelected(selectedRow_, false);
    screen::setVisible(screen::child(row, "bg_cell_select_left"), true);
    // The player's own row gets no menu; its ring count is passed to the home screen instead.
    if (owner_ && data.id == owner_->myPlayerId()) {
        setMenuShown(menu_, false);
        if (HomeState* home = HomeState::find()) home->updateRing(static_cast<uint32_t>(data.rings));
    }
    updateMenuButtons(data);
    auto shown = [this](const char* name) {
        Widget* button = screen::child(menu_, name);
        return button && button->isVisible();
    };
    // Reads what updateMenuButtons() has just set, so it must follow that call.
    const bool bare = !shown("Button_Check_Guild") && !shown("Button_Invite");
    for (const char* name : {"Image_Invite_Bg", "Image_Check_Bg", "image_check_guild2_down"}) {
        screen::setVisible(screen::child(menu_, name), !bare);
    }
    if (menu_ && touch && owner_ && owner_->root()) {
        const wren::Vec2 at = owner_->root()->convertToNodeSpace(touch->getLocation());
        Widget* triangle = screen::child(menu_, "Image_Triangle");
        const wren::Size size = menu_->getContentSize();
        // Offsets the menu from the touch by half its size, plus the triangle's width sideways. A
        // touch at (200, 100) with a 300 by 160 menu and a 20 wide triangle gives (370, 180).
        menu_->setPosition(wren::Vec2(at.x + size.width / 2 + (triangle ? triangle->getContentSize().width : 0.0f),
                                      at.y + size.height / 2));
    }
    selectedIndex_ = static_cast<int32_t>(idx);
    selectedRow_ = row;
}

void PlayerItemSource::updateMenuButtons(const PlayerData& row) {
    const bool hasGuild = row.guildId != kPlayerNoGuild;
    Widget* guild = screen::child(menu_, "Button_Check_Guild");
    if (!guild) return;
    setMenuShown(guild, hasGuild);
    screen::setVisible(screen::child(menu_, "Image_Invite_Bg"), hasGuild);
    Widget* invite = screen::child(menu_, "Button_Invite");
    // Starts as no guild, so if the script gives no value the invite button is hidden.
    int32_t mine = kPlayerNoGuild;
    callScriptForInt("GuildManage.getMeGuildId", mine);
    if (mine == kPlayerNoGuild || hasGuild) {
        setMenuShown(invite, false);
        return;
    }
    int32_t post = 0;
    callScriptForInt("UserManage.getMePt", post);
    // For a guildless row, with the player in a guild, a post of 3 or 4 brings up the invite
    // button. The starting value 0 does not.
    if (post == 3 || post == 4) {
        screen::setVisible(screen::child(menu_, "Image_Invite_Bg"), true);
        setMenuShown(invite, true);
    }
}

// The menu sits where the touch was and does not follow the rows, so scrolling hides it. The
// selection stays, and tapping the same row opens it again.
void PlayerItemSource::scrollViewDidScroll(wren::extension::ScrollView*) { setMenuShown(menu_, false); }
