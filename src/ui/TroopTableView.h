#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "src/script/visitors/TroopVisitor.h"
#include "src/ui/FormatHelpers.h"
#include "wren/extension/TableView.h"
#include "wren/math/Color.h"

namespace wren::ui {
class Widget;
}

// The strip of troop and spell cells of the attack deployment and live defence screens:
// one cell per kind, in the fixed display order, each showing its icon, what is left
// ("X" and the count) and its level, and a last cell for the troops the player's guild
// lent, when there are any. Touching a cell selects its kind (a pulsing mark, white,
// or red on an exhausted cell) and tells the owning screen; cells whose count reaches
// 0 turn grey. The lists come from the scripts ("TroopMgr") through the troop visitor.
//
// Counts, levels, types and guild flags come from downloaded scripts: every text is
// made from integers only, a guild flag is reduced by the number of guild icons before
// it names one, and an icon that is not in the atlases shows nothing.
class TroopTableView : public wren::extension::TableViewDataSource,
                       public wren::extension::TableViewDelegate,
                       public TroopVisitor {
public:
    // The one cell that stands for every troop the guild lent: its type by the guild's
    // race, unknown while the player has no guild.
    static constexpr uint32_t kGuildUnknown = 250;
    static constexpr uint32_t kGuildMankind = 251;
    static constexpr uint32_t kGuildOrc = 252;
    static constexpr const char* kUnknownGuildIcon = "Icon_TableView_Unknow.png";
    // Cells stand apart by a tenth of their width.
    static constexpr float kCellSpacing = 1.1f;
    // The ranks of the soldiers in the display order; the spells come after.
    static constexpr int kLastSoldierRank = 7;
    // What the touch that took a cell gives the route controller's timer.
    static constexpr uint64_t kTakenNudgeMs = 50;
    static constexpr float kMarkPulseScale = 1.05f;
    static constexpr float kMarkPulseSeconds = 0.05f;
    static const wren::Color3B kCountColour;
    static const wren::Color3B kLevelColour;
    static const wren::Color3B kSpentColour;
    static const wren::Color3B kMarkColour;
    static const wren::Color3B kSpentMarkColour;

    // The owning screen's side of a touch.
    class Listener {
    public:
        // True when the screen took the kind.
        virtual bool onTroopTouched(const TroopEntry* entry, int index, wren::extension::TableViewCell* cell) = 0;

    protected:
        ~Listener() = default;
    };

    TroopTableView();
    ~TroopTableView();
    TroopTableView(const TroopTableView&) = delete;
    TroopTableView& operator=(const TroopTableView&) = delete;

    // Makes the table on first use (horizontal, this object its data source and
    // delegate), moves it under `parent` when it is elsewhere (its actions and
    // listeners kept), and places it.
    void attachTo(wren::ui::Widget* parent, const wren::Vec2& position, const wren::Size& viewSize,
                  const wren::Size& cellSize, int zOrder);
    // Takes the table out of its parent and lets it and the selection mark go; the
    // next attachTo makes a new table.
    void detach();
    // Refills the lists from the scripts (mode below 0: soldiers, then spells; 0 or
    // more: none) in display order, adds the guild cell when the guild lent troops,
    // and reloads the table. Every cell is a clone of `cellTemplate`. Before attachTo
    // only the lists are filled.
    void reload(int mode, wren::ui::Widget* cellTemplate);
    // The tutorial's soldiers ("FirstGuide.visitSoldier"), in the order given.
    void showGuideSoldiers();
    // The table again from the lists as they are; the mark hides.
    void refresh();
    // More of a kind: added to its entry of that level, or a new entry.
    void addTroop(uint32_t type, int32_t level, int32_t count);
    // Takes n of entry `index` (never below 0) and shows what is left in `cell`, when
    // it holds a cell's widget; an entry that reaches 0 counts as exhausted once and
    // its cell greys.
    void useTroop(int index, int n, wren::extension::TableViewCell* cell);
    // The mark a touched cell gets; kept until detach. Null is ignored.
    void setSelectMark(wren::ui::Widget* mark);
    void setTouchEnabled(bool enabled);
    void setVisible(bool visible);
    void setListener(Listener* listener) { listener_ = listener; }

    wren::extension::TableView* getTableView() const { return table_; }
    const std::vector<TroopEntry>& entries() const { return entries_; }
    const std::vector<TroopEntry>& loadedEntries() const { return loadedEntries_; }
    const std::vector<TroopEntry>& guildEntries() const { return guildEntries_; }
    wren::ui::Widget* getSelectMark() const { return selectMark_; }
    // 0 past the end.
    int32_t getCountAt(int index) const;
    bool isTroopChosen() const { return troopChosen_; }
    void setTroopChosen(bool chosen) { troopChosen_ = chosen; }
    void setReportTaken(bool report) { reportTaken_ = report; }
    int exhaustedCount() const { return exhausted_; }
    // Every entry has none left.
    bool allExhausted() const { return exhausted_ == static_cast<int>(entries_.size()); }
    // The counts of every cell but the guild's.
    int32_t ownTroopTotal() const;
    // The guild's lent troops.
    int32_t guildTroopTotal() const;

    // ---- the table ----
    wren::Size cellSizeForTable(wren::extension::TableView* table) override;
    wren::extension::TableViewCell* tableCellAtIndex(wren::extension::TableView* table, ssize_t index) override;
    ssize_t numberOfCellsInTableView(wren::extension::TableView* table) override;
    void scrollViewDidScroll(wren::extension::ScrollView*) override {}
    void scrollViewDidZoom(wren::extension::ScrollView*) override {}
    void tableCellTouched(wren::extension::TableView* table, wren::extension::TableViewCell* cell,
                          wren::Touch* touch) override;

    // ---- the scripts' lists ----
    // To the guild's list while it is being delivered, else to the shown one.
    void onReceiveSoldier(uint32_t type, int32_t level, int32_t count) override;
    void onReceiveHoursespaceAtCompiste(int32_t, int32_t) override {}
    void onReceiveSpell(uint32_t type, int32_t level, int32_t count) override;

    // Shows the entry in a cell's widget: icon, count, level and look.
    static void fillCell(wren::ui::Widget* widget, const TroopEntry& entry);
    static bool isGuildType(uint32_t type) { return type >= kGuildUnknown && type <= kGuildOrc; }

private:
    // The widget a cell of this table holds, or null.
    static wren::ui::Widget* cellWidget(wren::extension::TableViewCell* cell);
    void markCell(wren::ui::Widget* content, bool spent);
    // How many entries have none left.
    int countSpent() const;

    bool reportTaken_ = true;
    bool troopChosen_ = false;
    int exhausted_ = 0;
    wren::extension::TableView* table_ = nullptr;
    wren::Size cellSize_;
    wren::ui::Widget* cellTemplate_ = nullptr;
    wren::ui::Widget* selectMark_ = nullptr;
    std::vector<TroopEntry> entries_;
    std::vector<TroopEntry> loadedEntries_;
    Listener* listener_ = nullptr;
    std::vector<TroopEntry> guildEntries_;
    bool receivingGuild_ = false;
    // False once this object is gone: the listener may drop it from inside a touch.
    std::shared_ptr<bool> alive_;
};
