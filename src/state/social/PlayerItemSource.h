/*
 * Declares one object that serves a ranking table in several roles: it supplies the cells, answers
 * row touches and scrolling, listens for user events, and takes in ranked players through a
 * visitor callback that carries one player per call. Each player is held as a PlayerData value in
 * a vector, next to the table, the row menu and the current selection. The selection and listening
 * fields have the types that the rankrows helpers take by reference, so those helpers can update
 * them in place.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "src/script/visitors/social/PlayerRankVisitor.h"
#include "wren/base/Ref.h"
#include "wren/extension/TableView.h"

class GameRankState;
namespace wren::ui {
class Widget;
}  // namespace wren::ui

// The player ranking of the ranking screen: a table of ranked players whose rows open a
// small menu (the player's profile, guild, base, or an invitation into the viewer's
// guild).
class PlayerItemSource : public wren::Ref,
                         public wren::extension::TableViewDataSource,
                         public wren::extension::TableViewDelegate,
                         public kestrel::UserEventListener,
                         public PlayerRankVisitor {
public:
    static constexpr int32_t kRankEvent = 24;
    static constexpr int32_t kPlayerData = 3;

    struct PlayerData {
        // The strings are taken by value and moved into the members. The argument order is not
        // that of onReceivePlayerRank: the third argument here is guildName, there it is level.
        // Most of the others are int32_t, so two swapped numbers still compile.
        PlayerData(int32_t id, std::string name, std::string guildName, int32_t guildIcon, int32_t guildId,
                   int32_t extraA, int32_t changeKind, int32_t change, int32_t level, int32_t rings, int32_t extraB)
            : id(id), name(std::move(name)), guildName(std::move(guildName)), guildIcon(guildIcon),
              guildId(guildId), extraA(extraA), changeKind(changeKind), change(change), level(level), rings(rings),
              extraB(extraB) {}
        int32_t id;
        std::string name;
        std::string guildName;
        int32_t guildIcon;
        int32_t guildId;
        int32_t extraA;
        int32_t changeKind;
        int32_t change;
        int32_t level;
        int32_t rings;
        int32_t extraB;
    };

    explicit PlayerItemSource(GameRankState* owner);
    ~PlayerItemSource() override;

    void init();
    void request();
    void hide();
    void setListening(bool listening);

    wren::Size cellSizeForTable(wren::extension::TableView* table) override;
    wren::extension::TableViewCell* tableCellAtIndex(wren::extension::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(wren::extension::TableView* table) override;
    void tableCellTouched(wren::extension::TableView* table, wren::extension::TableViewCell* cell,
                          wren::Touch* touch) override;
    void scrollViewDidScroll(wren::extension::ScrollView* view) override;
    void scrollViewDidZoom(wren::extension::ScrollView*) override {}
    bool onUserEvent(kestrel::XEvent* event) override;
    // The names arrive as raw pointers, while PlayerData keeps std::string copies, so a stored row
    // does not depend on the caller's buffers.
    void onReceivePlayerRank(int32_t id, const char* name, int32_t level, int32_t extraA, int32_t guildId,
                             const char* guildName, int32_t guildIcon, int32_t rings, int32_t extraB,
                             int32_t changeKind, int32_t change) override;

    // Gives the live vector, not a copy: a reference or iterator into it is lost when rows_ grows
    // or is cleared.
    const std::vector<PlayerData>& rows() const { return rows_; }
    wren::extension::TableView* tableView() const { return tableView_; }
    wren::ui::Widget* menu() const { return menu_; }

private:
    void updateMenuButtons(const PlayerData& row);
    void releaseTable();
    wren::ui::Widget* rowTemplate() const;
    void onMenuButton(const char* name);

    GameRankState* owner_;
    std::vector<PlayerData> rows_;
    wren::extension::TableView* tableView_ = nullptr;
    // Index 0 is also the starting value, so the index alone does not tell that a row is selected;
    // selectedRow_ is null until one is.
    int32_t selectedIndex_ = 0;
    // A plain pointer to a row widget. rankrows::rowCell reuses freed cells, so the same widget
    // can later stand for another index.
    wren::ui::Widget* selectedRow_ = nullptr;
    wren::ui::Widget* menu_ = nullptr;
    bool listening_ = false;
};
