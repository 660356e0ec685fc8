/*
 * Runs the guild table of the ranking screen. init() builds the table inside the owner's guild
 * panel, request() starts listening and asks the scripts for the ranking, and a user event then
 * reports that the data is ready. The handler has the scripts hand over the guilds one by one
 * through the visitor call, reloads the table from rows_ and stops listening. hide() reverses
 * request() and empties rows_, so the table has rows only between an answer and the next hide().
 */
#include "src/state/social/GuildItemSource.h"

#include <string>

#include "src/script/ScriptCall.h"
#include "src/state/social/GameRankState.h"
#include "src/state/social/GuildViewState.h"
#include "src/state/social/RankRows.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/GameWorld.h"
#include "src/world/visuals/TextureController.h"
#include "wren/extension/TableViewCell.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Widget.h"

GuildItemSource::GuildItemSource(GameRankState* owner) : owner_(owner) {}

// Takes this object off the event listeners and gives up the table, both of which were handed a
// pointer to it.
GuildItemSource::~GuildItemSource() {
    setListening(false);
    releaseTable();
}

void GuildItemSource::setListening(bool listening) { rankrows::listen(this, listening_, listening); }

void GuildItemSource::releaseTable() { rankrows::release(tableView_); }

wren::ui::Widget* GuildItemSource::rowTemplate() const {
    return owner_ ? screen::find(owner_->guildPanel(), "GuildItem") : nullptr;
}

// Without an owner or its root nothing is built and tableView_ keeps its value. A missing
// "TableSize" widget gives a table of the default size.
void GuildItemSource::init() {
    wren::ui::Widget* root = owner_ ? owner_->root() : nullptr;
    if (!root) return;
    wren::ui::Widget* size = screen::find(root, "TableSize");
    // The former table is released first, because the next line overwrites the only pointer to it
    // held here.
    releaseTable();
    tableView_ = rankrows::makeTable(owner_->guildPanel(), size ? size->getContentSize() : wren::Size(), this, this);
    // The layout's own "GuildItem" is just the pattern for the rows, so it is hidden and disabled
    // to keep it from standing among them.
    if (wren::ui::Widget* model = screen::find(root, "GuildItem")) {
        model->setVisible(false);
        model->setEnabled(false);
    }
    // selectedRow_ points into a row of the former table, so the selection starts anew with the
    // new one.
    selectedIndex_ = 0;
    selectedRow_ = nullptr;
}

void GuildItemSource::request() {
    rankrows::showTable(tableView_, true);
    // Listening starts before the script call, so an answer raised during that call is also heard.
    setListening(true);
    screen::Held hold(this);
    callScriptFunction("Rank.getGuildRankList");
}

void GuildItemSource::hide() {
    rankrows::showTable(tableView_, false);
    setListening(false);
    // onReceiveGuildRank() only appends, so this clearing is what keeps one ranking from being
    // added to the last.
    rows_.clear();
}

bool GuildItemSource::onUserEvent(kestrel::XEvent* event) {
    if (!event || event->m_type != kestrel::EVT_USER) return false;
    const auto& user = event->m_data.m_user;
    // Both numbers must match: 24 with 2 is taken, while 24 with another second number is left to
    // other listeners.
    if (user.m_u0 != kRankEvent || user.m_u1 != kGuildData) return false;
    screen::Held hold(this);
    // The script is given this object as its visitor and fills rows_ through onReceiveGuildRank();
    // the table is reloaded only afterwards, so it counts the new rows.
    callScriptWithObject("Rank.visitGuildRank", "GuildRankVisitor", static_cast<GuildRankVisitor*>(this));
    if (tableView_) tableView_->reloadData();
    setListening(false);
    return true;
}

void GuildItemSource::onReceiveGuildRank(int32_t id, int32_t icon, const char* name, int32_t extraA, int32_t rings,
                                         int32_t members, int32_t extraB, int32_t changeKind, int32_t change) {
    // The values follow the order of the fields in GuildData, not that of the parameters: the
    // change pair comes before members, and members before rings. A null name becomes an empty
    // one.
    rows_.push_back({id, icon, name ? name : "", extraA, changeKind, change, members, rings, extraB});
}

wren::Size GuildItemSource::cellSizeForTable(wren::extension::TableView*) {
    wren::ui::Widget* model = rowTemplate();
    return model ? model->getContentSize() : wren::Size();
}

ssize_t GuildItemSource::numberOfCellsInTableView(wren::extension::TableView*) {
    return static_cast<ssize_t>(rows_.size());
}

wren::extension::TableViewCell* GuildItemSource::tableCellAtIndex(wren::extension::TableView* table, ssize_t idx) {
    wren::ui::Widget* model = rowTemplate();
    const wren::Size& size = rankrows::keptTemplateSize(rankrows::kGuildRows, model);
    wren::extension::TableViewCell* cell = nullptr;
    // cell is set by this call and is returned even when there is no row to fill. Reading rows_
    // below relies on a row being given only for an index within rows_.size().
    wren::ui::Widget* row = rankrows::prepareRow(table, model, size, idx, rows_.size(), {"GradeRank", "GradeImage"}, selectedRow_, selectedIndex_, cell);
    if (!row) return cell;
    const GuildData& data = rows_[static_cast<size_t>(idx)];
    // Guild names are the players' own: shown as they stand.
    setWidgetText(screen::child(row, "GuildName"), data.name);
    setWidgetText(screen::child(row, "GuildMember"), std::to_string(data.members));
    setWidgetText(screen::child(row, "GuildMem"), translatedText("TID_MEMBER_NUM"));
    setWidgetText(screen::child(row, "GuildRing"), std::to_string(data.rings));
    screen::setVisible(screen::child(row, "label_ring"), false);
    if (wren::ui::Widget* change = screen::child(row, "changeNUm")) {
        setWidgetText(change, std::to_string(data.change));
        change->setColor(rankrows::changeColour(data.changeKind));
    }
    loadFrame(screen::child(row, "icon_guild"), TextureController::instance()->getGuildIcon(data.icon));
    loadFrame(screen::child(row, "grade_status"), TextureController::instance()->getRankChange(data.changeKind));
    return cell;
}

void GuildItemSource::tableCellTouched(wren::extension::TableView*, wren::extension::TableViewCell* cell,
                                       wren::Touch*) {
    // A missing cell counts as index -1 and is turned away below, as is an index beyond the rows
    // now held.
    const ssize_t idx = cell ? cell->getIndex() : -1;
    wren::ui::Widget* row = rankrows::rowOf(cell);
    if (!row || idx < 0 || static_cast<size_t>(idx) >= rows_.size()) return;
    screen::Held hold(this);
    // The old mark goes before the new one is set, so touching the same row twice leaves it
    // marked.
    if (selectedRow_) rankrows::setSelected(selectedRow_, false);
    screen::setVisible(screen::child(row, "bg_cell_select_left"), true);
    selectedRow_ = row;
    selectedIndex_ = static_cast<int32_t>(idx);
    // The player's own race is passed on, so the guild view's comparison of races does not hide
    // its action button.
    PushGuildViewState::open(rows_[static_cast<size_t>(idx)].id, GameWorld::instance().race());
}
