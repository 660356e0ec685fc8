/*
 * Declares the object that is at once the guild ranking's data source, touch delegate, event
 * listener and script visitor. The expected order is init(), then request(), then hide(), with
 * request() and hide() repeated as the list is shown again. Rows arrive between the last two,
 * while listening.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "src/script/visitors/social/GuildRankVisitor.h"
#include "wren/base/Ref.h"
#include "wren/extension/TableView.h"

class GameRankState;
namespace wren::ui {
class Widget;
}  // namespace wren::ui

// The guild ranking of the ranking screen: a table of ranked guilds; a touched row
// opens that guild's view.
class GuildItemSource : public wren::Ref,
                        public wren::extension::TableViewDataSource,
                        public wren::extension::TableViewDelegate,
                        public kestrel::UserEventListener,
                        public GuildRankVisitor {
public:
    // The first and second numbers of the user event that announces a loaded guild ranking.
    static constexpr int32_t kRankEvent = 24;
    static constexpr int32_t kGuildData = 2;

    // One ranked guild. It is filled by position in onReceiveGuildRank(), so reordering the fields
    // means changing that list too.
    struct GuildData {
        int32_t id;
        int32_t icon;
        std::string name;
        int32_t extraA;
        // Chooses both the colour of the change number and the picture beside it.
        int32_t changeKind;
        int32_t change;
        int32_t members;
        int32_t rings;
        int32_t extraB;
    };

    explicit GuildItemSource(GameRankState* owner);
    ~GuildItemSource() override;

    void init();
    void request();
    void hide();
    void setListening(bool listening);

    wren::Size cellSizeForTable(wren::extension::TableView* table) override;
    wren::extension::TableViewCell* tableCellAtIndex(wren::extension::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(wren::extension::TableView* table) override;
    void tableCellTouched(wren::extension::TableView* table, wren::extension::TableViewCell* cell,
                          wren::Touch* touch) override;
    void scrollViewDidScroll(wren::extension::ScrollView*) override {}
    void scrollViewDidZoom(wren::extension::ScrollView*) override {}
    bool onUserEvent(kestrel::XEvent* event) override;
    void onReceiveGuildRank(int32_t id, int32_t icon, const char* name, int32_t extraA, int32_t rings,
                            int32_t members, int32_t extraB, int32_t changeKind, int32_t change) override;

    const std::vector<GuildData>& rows() const { return rows_; }
    wren::extension::TableView* tableView() const { return tableView_; }

private:
    // Also called by init() before it makes a new table, so repeated calls of init() do not pile
    // up tables.
    void releaseTable();
    wren::ui::Widget* rowTemplate() const;

    // Borrowed, and tested for null before it is used.
    GameRankState* owner_;
    std::vector<GuildData> rows_;
    wren::extension::TableView* tableView_ = nullptr;
    int32_t selectedIndex_ = 0;
    // A widget inside one of the table's rows, not owned; init() clears it along with the table it
    // belonged to.
    wren::ui::Widget* selectedRow_ = nullptr;
    // Handed to rankrows::listen() together with the wanted state, as the record of whether this
    // object is registered.
    bool listening_ = false;
};
