#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "src/fight/FightResult.h"

namespace wren::ui {
class Widget;
}

// What a battle's result shows, apart from the screen that shows it: the resource
// lines gained and lost (one per type), the army cells of the lists, the stars flying
// into a star bar, and the lost-army numbers of one side's units. The battle screen
// binds it to its panels at each entry; the replay screen may bind it to its own.
class BattleResultPanels {
public:
    struct ResultCell {
        uint32_t type = 0;
        int32_t amount = 0;
    };
    struct LostArmy {
        uint32_t type = 0;
        int32_t level = 0;
        int32_t number = 0;
        bool operator==(const LostArmy&) const = default;
    };
    static constexpr float kStarStartScale = 3.0f;
    static constexpr float kStarEndScale = 0.5f;
    static constexpr float kStarDelaySeconds = 0.5f;
    static constexpr float kStarFlightSeconds = 0.5f;
    static constexpr float kStarGapSeconds = 0.15f;
    static constexpr float kStarPulseSeconds = 0.15f;
    static constexpr int kStarZOrder = 10000;
    // The resource icons of the result cells (crystal, magic spring) are the shop's.
    static constexpr const char* kIconSheet = "datafiles/ui/image/shop.plist";

    // The numbers a side lost, each type in display order (every type the side has)
    // and each of its level entries in turn: with guild units among them the smaller
    // of the count and (the guild units when none fell, else the fallen less the
    // guild's fallen plus the guild units), else the fallen when any fell.
    static std::vector<LostArmy> lostArmy(const FightResult::UnitMap& units);

    // The panels of an open layout (any may be null); cells and flights start afresh.
    void bind(wren::ui::Widget* overPanel, wren::ui::Widget* resultTop, wren::ui::Widget* resultBottom,
              wren::ui::Widget* cellTemplate, wren::ui::Widget* flyingStar);
    // Forgets the panels (the layout goes) and the lines.
    void unbind();
    void clearCells();

    // A resource line of "crystal", "magicspring" or "RING"; other types are ignored.
    // A second line of one type in the same list is refused ("data error!" logged).
    void addResultCell(uint32_t type, int32_t amount, bool gained);
    const std::vector<ResultCell>& gainedCells() const { return gained_; }
    const std::vector<ResultCell>& lostCells() const { return lost_; }

    // A clone of the army cell template named "CloneWidget" appended to `list`: icon of
    // the type for `race` (0: the template's image kept), "X<count>", level + 1.
    // Nothing without the list or the template.
    void addArmyCell(wren::ui::Widget* list, uint32_t type, int32_t level, int32_t count, int32_t race);
    // The lost-army list of the newer panel: "SoldierHead", "SoldierNum" (only for a
    // type the race's data knows), "SoldierLv".
    void addLostArmyCell(uint32_t type, int32_t level, int32_t count, int32_t race);
    // The gained and lost resource lists of the newer panel ("bg_get" under `root`).
    void fillResourceLists(wren::ui::Widget* root);

    // The older panel's star bar: 0 stars at once, else the flights of 0.5 s after
    // 0.5 s, 0.15 s apart, the last one pulsing the bar.
    void flyOlderStars(int32_t stars);
    // The newer panel's star bar: flights landing at 1.0, 2.0 and 3.0 s.
    void flyNewerStars(int32_t stars);
    int32_t starsLanded() const { return starsLanded_; }

    wren::ui::Widget* overPanel() const { return overPanel_; }
    wren::ui::Widget* resultTop() const { return resultTop_; }
    wren::ui::Widget* resultBottom() const { return resultBottom_; }
    wren::ui::Widget* cellTemplate() const { return cellTemplate_; }
    wren::ui::Widget* flyingStar() const { return flyingStar_; }

private:
    void prepareStar(int32_t stars);
    void runNewerFlight(int index);
    void fillCell(wren::ui::Widget* cell, const ResultCell& line);

    wren::ui::Widget* overPanel_ = nullptr;
    wren::ui::Widget* resultTop_ = nullptr;
    wren::ui::Widget* resultBottom_ = nullptr;
    wren::ui::Widget* cellTemplate_ = nullptr;
    wren::ui::Widget* flyingStar_ = nullptr;
    int32_t starsLanded_ = 0;
    std::vector<ResultCell> gained_;
    std::vector<ResultCell> lost_;
};
