// The information window's attribute rows and panels: what a record's columns and a
// few of the scripts' counts show as texts and value bars.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/MathUtil.h"
#include "src/app/AppGame.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/game/controller/ControllerScripts.h"
#include "src/game/controller/GameController.h"
#include "src/state/home/BuildingWindows.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/actions/XStepAction.h"
#include "src/world/GameWorld.h"
#include "src/world/RecordValues.h"
#include "src/world/ScriptObjects.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/GameObject.h"
#include "src/world/visuals/SceneIconMan.h"
#include "src/world/visuals/TextureController.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/LoadingBar.h"

namespace {

// Icon kinds of the attribute rows.
enum AttributeIcon : int32_t {
    // These numbers go unchanged to getAttriIcon, so renumbering them would change which pictures
    // the rows show.
    kIconHitPoints = 1,
    kIconSpringStore = 2,
    kIconCrystalStore = 3,
    kIconSlowing = 4,
    kIconDamage = 6,
    kIconTroops = 7,
    kIconSpellStore = 8,
    kIconVoyage = 9,
    kIconCrystalProduction = 10,
    kIconSpringProduction = 11,
    kIconHealing = 12,
    kIconFreeMoat = 13,
    kIconMovement = 14,
    kIconTowers = 15,
};

// A part of a whole as a bar shows it. Records come from downloads and may lack a
// cell or hold 0 where a bar divides: such a part is 0.
double partOf(double value, double whole) {
    // A whole of 0 is caught before the division, and the test below turns a part that is not a
    // finite number into 0 too. 50 of 200 gives 0.25.
    const double part = whole == 0.0 ? 0.0 : value / whole;
    return std::isfinite(part) ? part : 0.0;
}

// A store's fill: a store without capacity is full.
double fillOf(double amount, double capacity) { return capacity == 0.0 ? 1.0 : partOf(amount, capacity); }

// A bar's percentage, whole and inside 0..100.
int32_t barPercent(double part) {
    // Written as a negated comparison so that a value that is not a number also ends at 0; "part
    // <= 0.0" would let it through to the cast. The result is cut down, so 0.999 gives 99 and only
    // a full part gives 100.
    if (!(part > 0.0)) return 0;
    if (part >= 1.0) return 100;
    return static_cast<int32_t>(part * 100.0);
}

// A storage's bar: small fills still show a sliver.
double storageBar(double part, double least) { return part >= 0.05 ? part : 0.9 * part + least; }

// A number as a whole one: cut toward zero, held inside 32 bits.
int64_t wholeOf(double value) { return kestrel::truncToInt32(value); }

bool isUnitClassIndex(uint32_t classIndex) { return classIndex == OBJC_SOLDIER || classIndex == OBJC_SPELL; }

bool isTrap(uint32_t type) {
    return type == DataKeys::OilTrap || type == DataKeys::TransferMatrix || type == DataKeys::ExplosiveElf ||
           type == DataKeys::LightPillar || type == DataKeys::MagicMissile;
}

// A row of the army or defence panel: "attr<index>".
wren::ui::Widget* panelRow(const wren::ui::Widget* panel, int32_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "attr%d", index);
    return screen::child(panel, name);
}

// The texts of the attack kinds: "TheTypeOfAttack" 0 to 3, "AttackTargetType" 1 to 3,
// "PreferedTargetDamageMod" 1 to 3; null for another value.
const char* attackTypeText(int64_t value) {
    static const char* const names[] = {"TID_ONE_TAGER", "TID_DAMAGE_SPUTTERING", "TID_PENETRATING_INJURY",
                                        "TID_CHAIN_DAMAGE"};
    // This column counts from 0 and the two below from 1, hence the different index arithmetic.
    // Null tells the caller to leave the row out.
    return value >= 0 && value <= 3 ? names[value] : nullptr;
}
const char* targetTypeText(int64_t value) {
    static const char* const names[] = {"TID_TAGER1", "TID_TAGER2", "TID_TAGER3"};
    return value >= 1 && value <= 3 ? names[value - 1] : nullptr;
}
const char* favouriteTargetText(int64_t value) {
    static const char* const names[] = {"TID_LOVE_ATTACK1", "TID_LOVE_ATTACK2", "TID_LOVE_ATTACK3"};
    return value >= 1 && value <= 3 ? names[value - 1] : nullptr;
}

// A distance in cells: the plural only in English.
std::string cellsText(double value) {
    std::string format = screen::text("TID_CELL");
    // The "s" is added to the format before the number is filled in, so it lands behind whatever
    // the text ends with. 1 and anything smaller keep the singular; 1.5 already takes the plural.
    if (value > 1.0 && AppGame::instance()->getAppLanguange() == 0) format += "s";
    return formatChecked(format, {value});
}

// The second argument is what comes back when the scripts give no result, because only the result
// callback overwrites it. Callers choose it to suit their row: armyRow passes 0, heldRow the full
// room.
int32_t countFromScripts(const char* function, int32_t missing) {
    int32_t value = missing;
    homescript::call(
        function, {}, 0, 1, [](kestrel::ScriptSystem&) {}, [&](kestrel::ScriptSystem& s) { value = s.popInt(); });
    return value;
}

std::string attrIcon(int32_t kind) { return TextureController::instance()->getAttriIcon(kind); }

// The icon of the resource a record's "BuildingResouce" names.
std::string resourceIcon(const IDatabaseObject* record) {
    return TextureController::instance()->getRes(record::id(record::cell(record, DataKeys::BuildingResouce, 0)));
}

// One record's columns at the window's levels: the shown level, the next and the last.
struct Levels {
    // Levels are positions in a column, starting at 0, so the last one is MaxLevel - 1. Nothing
    // here holds the next level at the last one; rows that must cope with a missing next cell ask
    // hasNext first.
    const IDatabaseObject* record;
    int32_t now;
    int32_t next;
    int32_t last;

    bool hasNow(uint32_t column) const { return record::has(record, column, now); }
    bool hasNext(uint32_t column) const { return record::has(record, column, next); }
    double atNow(uint32_t column) const { return record::number(record, column, now); }
    double atNext(uint32_t column) const { return record::number(record, column, next); }
    double atLast(uint32_t column) const { return record::number(record, column, last); }
};

// The rows of one window, filled from index 1 on; the next bar shows in upgrade mode.
class RowFiller {
public:
    // Keeps the number of the next free row, so the row functions can add or leave out rows
    // without knowing which came before. The window is held by reference and must outlive the
    // filler.
    RowFiller(InfoWindow& window, bool upgrade) : window_(window), upgrade_(upgrade) {}

    InfoWindow& window() { return window_; }
    bool upgrade() const { return upgrade_; }
    int32_t next() const { return index_; }
    // Hands out the present row and moves on; next() only looks. After the last row, next() is
    // where updateAttri starts hiding the rest.
    int32_t take() { return index_++; }
    // For rows written directly by number, which the filler does not see; recordRows needs it
    // after the town hall's two stores.
    void skipTo(int32_t index) { index_ = index; }

    void add(const std::string& icon, bool atlas, const std::string& text, double value, double next) {
        // Outside upgrade mode the next value is replaced by 0, which makes setAttributeRow hide
        // the second bar. Callers can therefore pass it in both modes.
        window_.setAttributeRow(take(), icon, text, atlas, value, upgrade_ ? next : 0.0);
    }
    // Bars of the values now and next against the value at the last level.
    void add(const std::string& icon, bool atlas, const std::string& text, const Levels& v, uint32_t column) {
        // The last level is the full length of both bars. With 100 now, 150 next and 400 at the
        // last level the parts are 0.25 and 0.375, shown as 25 and 37 percent.
        const double last = v.atLast(column);
        add(icon, atlas, text, partOf(v.atNow(column), last), partOf(v.atNext(column), last));
    }
    // A column of whole numbers: "now", or in upgrade mode "now" and what the next
    // level adds.
    void addWhole(const std::string& icon, bool atlas, const char* normal, const char* upgrade, const Levels& v,
                  uint32_t column) {
        // Both levels are cut to whole numbers before they are subtracted, so the two figures
        // always add up to the next level's whole value. From 10.6 to 12.4 the row says 10 plus 2;
        // cutting the difference of 1.8 would say plus 1.
        const int64_t now = wholeOf(v.atNow(column));
        const std::string text =
            upgrade_ ? screen::format(upgrade, {now, wholeOf(v.atNext(column)) - now}) : screen::format(normal, {now});
        add(icon, atlas, text, v, column);
    }

private:
    InfoWindow& window_;
    bool upgrade_;
    int32_t index_ = 1;
};

// A store's row: its amount (a crystal store's never below 0) of its capacity.
void storeRow(InfoWindow& window, int32_t index, const ResHolder* store, bool crystal) {
    // Without a store the row is hidden: an empty text is the sign for that in setAttributeRow.
    if (!store) {
        window.setAttributeRow(index, "", "", false, 0.0, 0.0);
        return;
    }
    const int64_t amount = crystal ? std::max(store->stored, 0) : store->stored;
    // Two things meet here: the text gives amount and capacity as numbers, and the bar gets their
    // ratio through fillOf. The next value is 0, since a live store has no upgrade bar.
    window.setAttributeRow(index, attrIcon(crystal ? kIconCrystalStore : kIconSpringStore),
                           screen::format("TID_MAX_STORE_FMT_EX", {amount, int64_t(store->capacity)}), true,
                           fillOf(double(amount), store->capacity), 0.0);
}

const ResHolder* storeOf(const GameObject* object, uint32_t type) {
    const auto& stores = object->stores();
    const auto found = stores.find(type);
    // The pointer leads into the object's own stores, so it is good only while that entry exists.
    // It is used at once and not kept.
    return found == stores.end() ? nullptr : &found->second;
}

// The player's stores of a resource as the scripts keep them (what the heads-up display
// shows): the amount and the capacity; false without the scripts' answer.
bool playerStore(uint32_t type, ResHolder& out) {
    const auto ask = [type](const char* function, int32_t& value) {
        return homescript::call(
            function, {}, 1, 1, [type](kestrel::ScriptSystem& s) { s.pushUInt(type); },
            [&](kestrel::ScriptSystem& s) { value = s.popInt(); });
    };
    out.type = type;
    // The capacity is asked for only when the amount was answered. On false the holder may be half
    // filled, so the caller must not use it.
    return ask("ResouceMgr.getResouceWithId", out.stored) && ask("ResouceMgr.getResouceCapsWithId", out.capacity);
}

// The town hall's store row: at home the player's stores, one figure with the heads-up
// display's; over another base what the building holds.
void hallStoreRow(InfoWindow& window, int32_t index, const GameObject* object, uint32_t type, bool crystal) {
    ResHolder mine;
    // If the scripts do not answer at home, the row falls back to what the building itself holds,
    // as it does over another base.
    if (GameController::instance().getGameMode() == 0 && playerStore(type, mine)) {
        storeRow(window, index, &mine, crystal);
        return;
    }
    storeRow(window, index, storeOf(object, type), crystal);
}

void moatRows(RowFiller& rows, const Levels& v) {
    const bool upgrade = rows.upgrade();
    const uint32_t slow = DataKeys::ReductionPercentage;
    // The column holds a divisor, so the text shows its inverse: 4 is shown as 0.25, and a next
    // level of 2 adds 0.25. A cell of 0 gives 0 through partOf.
    const double now = partOf(1.0, v.atNow(slow));
    // As the shown value is the inverse, the bars are turned round as well. With 4 now and 2 at
    // the last level the bar is 2 / 4 = 0.5, the same as 0.25 of 0.5.
    rows.add(attrIcon(kIconSlowing), false,
             upgrade ? screen::format("TID_SLOW_SPEED_ADD_FMT", {now, partOf(1.0, v.atNext(slow)) - now})
                     : screen::format("TID_SLOW_SPEED_FMT", {now}),
             partOf(v.atLast(slow), v.atNow(slow)), partOf(v.atLast(slow), v.atNext(slow)));
    const uint32_t damage = DataKeys::Damage;
    // In upgrade mode the next level decides whether the row appears, so damage that only starts
    // with the upgrade is announced although the present level has none.
    if (upgrade ? v.hasNext(damage) : v.hasNow(damage)) {
        const int64_t hit = wholeOf(v.atNow(damage));
        rows.add(attrIcon(kIconDamage), false,
                 upgrade ? screen::format("TID_PER_DAMAGE_ADD_VALUE_FMT", {hit, wholeOf(v.atNext(damage) - v.atNow(damage))})
                         : screen::format("TID_TOTAL_DAMAGE_VALUE_FMT", {hit}),
                 v, damage);
    }
    const uint32_t trap = DataKeys::TrapDuration;
    if (upgrade ? v.hasNext(trap) : v.hasNow(trap)) {
        const double free = v.atNow(trap);
        // When the present level has no free time, an upgrade shows the next level's time alone in
        // the plain text, instead of 0 and an addition. Outside upgrades the present value is
        // shown.
        const std::string text = upgrade && free != 0.0
                                     ? screen::format("TID_FREE_MOAT__ADD_TIME", {free, v.atNext(trap) - free})
                                     : screen::format("TID_FREE_MOAT_TIME", {upgrade ? v.atNext(trap) : free});
        rows.add(attrIcon(kIconFreeMoat), false, text, v, trap);
    }
}

void trapRows(RowFiller& rows, const Levels& v) {
    // The first row is the cost of setting the trap up again, with the picture of the resource it
    // is paid in; the second is its damage. Both stand against the last level.
    rows.addWhole(resourceIcon(v.record), false, "TID_REST_OBJ_FMT", "TID_REST_OBJ_ADD_FMT", v, DataKeys::RepairCost);
    const uint32_t damage = DataKeys::Damage;
    const int64_t hit = wholeOf(v.atNow(damage));
    rows.add(attrIcon(kIconDamage), false,
             rows.upgrade()
                 ? screen::format("TID_TOTAL_DAMAGE_ADD_VALUE_FMT", {hit, wholeOf(v.atNext(damage) - v.atNow(damage))})
                 : screen::format("TID_TOTAL_DAMAGE_VALUE_FMT", {hit}),
             v, damage);
}

// The hit points of a record: a full bar outside upgrades.
void hitPointRow(RowFiller& rows, const Levels& v, const char* normal, const char* upgrade) {
    const uint32_t hp = DataKeys::HitPoint;
    if (rows.upgrade()) {
        rows.addWhole(attrIcon(kIconHitPoints), false, normal, upgrade, v, hp);
    } else {
        // Here the bar does not compare levels. It is always full, and the text gives the hit
        // points of the record at this level, not what a damaged building has left.
        rows.add(attrIcon(kIconHitPoints), false, screen::format(normal, {wholeOf(v.atNow(hp))}), 1.0, 0.0);
    }
}

// A store's capacity in upgrade mode, or its live row.
void storageRow(RowFiller& rows, const Levels& v, uint32_t column, bool crystal, GameObject* object,
                const std::function<void(int32_t, bool)>& live) {
    // Outside upgrades the window follows the amount as it changes, through the callback that
    // starts a live row. A row number is taken only if the building has stores, so no gap is left
    // otherwise.
    if (!rows.upgrade()) {
        if (!object->stores().empty()) live(rows.take(), crystal);
        return;
    }
    const int64_t now = wholeOf(v.atNow(column));
    const double last = v.atLast(column);
    // Parts under 0.05 are lifted so that a bar remains visible, the next one a little more than
    // the present one. For 0.02 the first becomes 0.9 * 0.02 + 0.05 = 0.068 and the second 0.088,
    // so they show 6 and 8 percent.
    rows.add(attrIcon(crystal ? kIconCrystalStore : kIconSpringStore), true,
             screen::format("TID_MAX_STORE_ADD_FMT", {now, wholeOf(v.atNext(column)) - now}),
             storageBar(partOf(v.atNow(column), last), 0.05), storageBar(partOf(v.atNext(column), last), 0.07));
}

// Troops in the camps, the castle or elsewhere, of what they hold.
void armyRow(RowFiller& rows, const Levels& v) {
    const uint32_t column = DataKeys::MaxStoredArmy;
    if (rows.upgrade()) {
        // The normal text is empty because addWhole uses it only outside upgrade mode, which
        // cannot be the case here.
        rows.addWhole(attrIcon(kIconTroops), true, "", "TID_TOTAL_TROOPS_ADD_FMT", v, column);
        return;
    }
    const int32_t mode = GameController::instance().getGameMode();
    const uint32_t type = v.record->id();
    int64_t count = 0;
    int64_t capacity = 0;
    // A camp's count comes from the player's troops in mode 0 and from the other player's in modes
    // 1 and 15; in other modes it stays 0. The capacity is asked from the scripts and not read
    // from this record.
    if (type == DataKeys::MilitaryCamp) {
        if (mode == 0) count = countFromScripts("TroopMgr.numArmy", 0);
        if (mode == 1 || mode == 15) count = countFromScripts("OtherPlayerInfo.numArmy", 0);
        capacity = countFromScripts("TroopMgr.troopStoreCapsAtCompsite", 0);
    } else if (type == DataKeys::GuildCastle) {
        // The castle's capacity does come from the record at its level, and its troops are known
        // only in mode 0. Any other building with this column shows 0 of 0 and an empty bar.
        if (mode == 0) count = countFromScripts("TroopMgr.numCastleStored", 0);
        capacity = wholeOf(v.atNow(column));
    }
    rows.add(attrIcon(kIconTroops), true, screen::format("TID_TOTAL_TROOPS_FMT", {count, capacity}),
             partOf(double(count), double(capacity)), 0.0);
}

// What a store of the scripts' holds (spells, towers) of the record's room for them.
void heldRow(RowFiller& rows, const Levels& v, uint32_t column, const char* counter, int32_t icon, bool atlas,
             const char* normal, const char* upgrade) {
    if (rows.upgrade()) {
        rows.addWhole(attrIcon(icon), atlas, normal, upgrade, v, column);
        return;
    }
    const int64_t room = wholeOf(v.atNow(column));
    // Without an answer from the scripts the room itself is taken as the number held, so the row
    // then shows a full store.
    const int64_t held = countFromScripts(counter, kestrel::truncToInt32(double(room)));
    rows.add(attrIcon(icon), atlas, screen::format(normal, {held, room}), partOf(double(held), double(room)), 0.0);
}

// The spell's own value; the next level's falls back to the last level's.
void spellValueRow(RowFiller& rows, const Levels& v, uint32_t column, int32_t icon, const char* normal,
                   const char* upgrade, double scale, double round) {
    const double now = v.atNow(column);
    // At the last level there is no next cell. Falling back to the last level's value makes the
    // addition 0 instead of a drop to nothing.
    const double next = v.hasNext(column) ? v.atNext(column) : v.atLast(column);
    const int64_t shown = wholeOf(now * scale);
    // The rounding aid goes into the difference only. For the berserk spell the scale is 100 and
    // the aid 0.05: from 0.2 to 0.3 the difference in binary comes to just under 10, which would
    // be cut to 9; with 0.05 added it is cut to 10.
    const std::string text = rows.upgrade()
                                 ? screen::format(upgrade, {shown, wholeOf((next - now) * scale + round)})
                                 : screen::format(normal, {shown});
    const double last = v.atLast(column);
    rows.add(attrIcon(icon), false, text, partOf(now, last), partOf(next, last));
}

void spellRows(RowFiller& rows, const Levels& v) {
    // Three spells have rows of their own, the berserk spell two of them. Another spell adds
    // nothing here.
    const uint32_t type = v.record->id();
    if (type == DataKeys::FireBallSpell) {
        spellValueRow(rows, v, DataKeys::TotalValue, kIconDamage, "TID_TOTAL_DAMAGE_VALUE_FMT",
                      "TID_TOTAL_DAMAGE_ADD_VALUE_FMT", 1.0, 0.0);
    } else if (type == DataKeys::HealingSpell) {
        spellValueRow(rows, v, DataKeys::TotalValue, kIconHealing, "TID_TREAT_NUM", "TID_TREAT_ADD_NUM", 1.0, 0.0);
    } else if (type == DataKeys::BerserkSpell) {
        spellValueRow(rows, v, DataKeys::IncreasedAttack, kIconDamage, "TID_INCREASEDATTACK", "TID_ADD_INCREASEDATTACK",
                      100.0, 0.05);
        // The movement growth is given to the text as it stands, without the scaling and cutting
        // of spellValueRow, but it uses the same fallback for a missing next level.
        const uint32_t growth = DataKeys::MobileGrowth;
        const double now = v.atNow(growth);
        const double next = v.hasNext(growth) ? v.atNext(growth) : v.atLast(growth);
        const double last = v.atLast(growth);
        rows.add(attrIcon(kIconMovement), false,
                 rows.upgrade() ? screen::format("TID_ADD_MOBILEGROWTH", {now, next - now})
                                : screen::format("TID_MOBILEGROWTH", {now}),
                 partOf(now, last), partOf(next, last));
    }
}

// Every record but the moat's and the traps'.
void recordRows(RowFiller& rows, const Levels& v, GameObject* object, const std::function<void(int32_t, bool)>& live) {
    // The order of the tests is the order of the rows on screen. The early returns matter: the
    // town hall, the shipyard and whatever stores an army end before the later rows, even if their
    // records have those columns.
    const uint32_t classIndex = object->getClassType();
    const uint32_t type = v.record->id();
    const bool upgrade = rows.upgrade();
    // The two stores are written straight to rows 1 and 2, and the filler is then moved to 3 so
    // that the hit points do not overwrite them. A hall without stores starts with its hit points
    // in row 1.
    if (classIndex == OBJC_TOWN_HALL && !object->stores().empty()) {
        hallStoreRow(rows.window(), 1, object, DataKeys::crystal, true);
        hallStoreRow(rows.window(), 2, object, DataKeys::magicspring, false);
        rows.skipTo(3);
    }
    // Spells have no hit points, so their first row is a later one.
    if (classIndex != OBJC_SPELL) {
        hitPointRow(rows, v, "TID_LIFE_VALUE_FMT", "TID_LIFE_VALUE_ADD_FMT");
        if (classIndex == OBJC_TOWN_HALL) return;
    }
    if (type == DataKeys::ShipYard) {
        const DataCenter* data = GameWorld::instance().dateCenter();
        // The airship has a record of its own but is read at the shipyard's levels: upgrading the
        // yard is what improves the ship. The yard's own hit points are already in the row above.
        const Levels ship{data ? data->data(DataKeys::AirShip) : nullptr, v.now, v.next, v.last};
        hitPointRow(rows, ship, "TID_AIRSHIP_LIFE_VALUE_FMT", "TID_AIRSHIP_LIFE_VALUE_ADD_FMT");
        rows.addWhole(attrIcon(kIconVoyage), false, "TID_VOYAGE_FMT", "TID_VOYAGE_ADD_FMT", ship,
                      DataKeys::DrivingDistance);
        return;
    }
    if (type == DataKeys::MagicAssociation && v.hasNow(DataKeys::MaxStoredSpell)) {
        heldRow(rows, v, DataKeys::MaxStoredSpell, "TroopMgr.numSpell", kIconSpellStore, false, "TID_MAGIC_STORE_FMT",
                "TID_MAGIC_STORE_ADD_FMT");
    }
    if (type == DataKeys::DefenseFacility && v.hasNow(DataKeys::ProducePerHour)) {
        heldRow(rows, v, DataKeys::ProducePerHour, "TroopMgr.numDefenseTower", kIconTowers, true, "TID_TOWER_STORE_FMT",
                "TID_TOWER_STORE_ADD_FMT");
    }
    if (type == DataKeys::PracticeField && v.hasNow(DataKeys::ProducePerHour)) {
        const uint32_t produce = DataKeys::ProducePerHour;
        if (upgrade) {
            rows.addWhole(attrIcon(kIconTroops), true, "", "TID_TOTAL_TROOPS_ADD_FMT", v, produce);
        } else {
            // This field compares itself with its last level, in the text as well as in the bar:
            // 20 now and 80 at the end reads as 20 of 80 with a quarter of the bar.
            rows.add(attrIcon(kIconTroops), true,
                     screen::format("TID_TOTAL_TROOPS_FMT", {wholeOf(v.atNow(produce)), wholeOf(v.atLast(produce))}), v,
                     produce);
        }
    }
    if (v.hasNow(DataKeys::MaxStoredArmy)) {
        armyRow(rows, v);
        return;
    }
    // One storage row at most: a record with both columns shows its crystal.
    if (v.hasNow(DataKeys::MaxStoredCrystal)) {
        storageRow(rows, v, DataKeys::MaxStoredCrystal, true, object, live);
    } else if (v.hasNow(DataKeys::MaxStoredMagicspring)) {
        storageRow(rows, v, DataKeys::MaxStoredMagicspring, false, object, live);
    }
    // The resource cell alone is not enough; the type must also be one of the two collectors,
    // since other buildings use ProducePerHour for something else, as the two tests above show.
    if (record::has(v.record, DataKeys::ProduceResource, 0) &&
        (type == DataKeys::MagicSpringCollector || type == DataKeys::CrystalVein)) {
        rows.addWhole(attrIcon(type == DataKeys::CrystalVein ? kIconCrystalProduction : kIconSpringProduction), false,
                      "TID_PRODUCE_SPEED_VALUE_FMT", "TID_PRODUCE_SPEED_ADD_VALUE_FMT", v, DataKeys::ProducePerHour);
    }
    const uint32_t damage = DataKeys::Damage;
    if (v.hasNow(damage)) {
        const double now = v.atNow(damage);
        // Negative damage is healing. With -20 now and -25 next the row says 20 and adds now -
        // next = 5. The bars need no special care, as dividing two negative values gives a
        // positive part.
        if (now < 0.0) {
            const int64_t heal = wholeOf(-now);
            rows.add(attrIcon(kIconHealing), false,
                     upgrade ? screen::format("TID_TREAT_ADD_NUM", {heal, wholeOf(now - v.atNext(damage))})
                             : screen::format("TID_TREAT_NUM", {heal}),
                     v, damage);
        } else {
            rows.add(attrIcon(kIconDamage), false,
                     upgrade ? screen::format("TID_PER_DAMAGE_ADD_VALUE_FMT", {wholeOf(now), wholeOf(v.atNext(damage) - now)})
                             : screen::format("TID_PER_DAMAGE_VALUE_FMT", {wholeOf(now)}),
                     v, damage);
        }
    }
    // Soldiers and spells also show what one of them costs, with the picture of the resource from
    // the same record.
    if (isUnitClassIndex(classIndex)) {
        rows.addWhole(resourceIcon(v.record), false, "TID_SOLDIERS_BUILDING_COST", "TID_ADD_SOLDIERS_BUILDING_COST", v,
                      DataKeys::BuildingCost);
    }
    // The spells' own values come last, below their cost.
    if (classIndex == OBJC_SPELL) spellRows(rows, v);
}

}  // namespace

void InfoWindow::setAttributeRow(int32_t index, const std::string& icon, const std::string& text, bool fromAtlas,
                                 double value, double next) {
    char name[32];
    std::snprintf(name, sizeof name, "attribute%d", index);
    wren::ui::Widget* row = screen::child(panel(), name);
    // Layouts may have fewer rows than are asked for; a row that is not there is passed over.
    if (!row) return;
    // The row is its icon, or holds it as "icon".
    auto* image = dynamic_cast<wren::ui::ImageView*>(row);
    if (!image) image = dynamic_cast<wren::ui::ImageView*>(screen::child(row, "icon"));
    if (image) {
        // Atlas icons are found by the hash of their name, the others are loaded as a frame from a
        // sprite sheet. An empty name without the atlas leaves the picture alone, and that is how
        // the calls that only hide a row come through.
        if (fromAtlas) {
            SceneIconMan::instance()->setWidgetIcon(image, kestrel::HashString(icon).id());
        } else if (!icon.empty()) {
            image->loadTexture(icon, wren::ui::Widget::TextureResType::PLIST);
        }
    }
    // An empty text is the one sign for hiding a row; the bars are not touched then and are set
    // afresh when the row is next used.
    if (text.empty()) {
        row->setVisible(false);
        return;
    }
    row->setVisible(true);
    screen::setText(screen::child(row, "text"), text);
    if (auto* bar = dynamic_cast<wren::ui::LoadingBar*>(screen::child(row, "valueBar"))) {
        bar->setPercent(float(barPercent(value)));
        bar->setVisible(true);
    }
    if (auto* bar = dynamic_cast<wren::ui::LoadingBar*>(screen::child(row, "nextValueBar"))) {
        // A next value of 0 hides the second bar. That covers every row outside upgrade mode and
        // also an upgrade whose next part is 0.
        bar->setVisible(next > 0.0);
        if (next > 0.0) bar->setPercent(float(barPercent(next)));
    }
}

void InfoWindow::updateAttri(GameObject* object, const IDatabaseObject* record, bool upgradeMode) {
    // Comes before the null test on purpose: a live row left running from the building shown
    // before would go on writing into rows that now belong to another object.
    stopLiveRows();
    if (!object || !record) return;
    const uint32_t classIndex = object->getClassType();
    // Soldiers, spells and defences opened from a parent window stand for a kind, not for one
    // placed building, so their level is looked up in the world by their info. Everything else has
    // its own level.
    const bool unitLevel = isUnitClassIndex(classIndex) || (parentWindow() && classIndex == OBJC_DEFENSES);
    const int32_t now = unitLevel ? GameWorld::instance().objectLevel(object->objInfo()) : object->level();
    // MaxLevel counts the levels and the columns start at 0, so 10 levels end at index 9. The
    // subtraction is done in 64 bits so that an extreme cell cannot overflow it.
    const int64_t last = int64_t(record::toInt(record, DataKeys::MaxLevel, 0)) - 1;
    // The next level is held at INT32_MAX rather than wrapping round to a negative index.
    const Levels levels{record, now, now < INT32_MAX ? now + 1 : now, static_cast<int32_t>(last)};
    RowFiller rows(*this, upgradeMode);
    const uint32_t type = record->id();
    if (type == DataKeys::Moat) {
        moatRows(rows, levels);
    } else if (isTrap(type)) {
        trapRows(rows, levels);
    } else {
        // The filler knows nothing of timed rows; this callback lets recordRows start one while
        // the window keeps charge of stopping it.
        recordRows(rows, levels, object,
                   [this, object](int32_t index, bool crystal) { startLiveRow(index, object, crystal); });
    }
    // The rows are reused from one object to the next, so those not filled this time must be
    // hidden or they would show old values.
    for (int32_t index = rows.next(); index <= kAttributeRows; ++index) setAttributeRow(index, "", "", false, 0.0, 0.0);
    if (isUnitClassIndex(classIndex)) {
        showArmyAttributes(object, record, upgradeMode);
    } else if (classIndex == OBJC_DEFENSES) {
        showDefenseAttributes(record, upgradeMode);
    }
}

void InfoWindow::startLiveRow(int32_t index, GameObject* object, bool crystal) {
    char name[32];
    std::snprintf(name, sizeof name, "attribute%d", index);
    wren::ui::Widget* row = child(name);
    if (!row) return;
    // Ends an earlier update of the same row before a new one starts, so two buildings never write
    // to it in turn.
    row->stopAllActions();
    // The building may go while the window shows it: the row keeps it until it stops.
    const kestrel::ref_ptr<GameObject> held = script::holdFor(object);
    // The action belongs to the row and keeps the captured reference for as long as it exists. The
    // window itself is captured as a bare pointer, so stopLiveRows has to run before the window
    // goes.
    row->runAction(XStepAction::create(
        [this, index, object, held, crystal] {
            // The stores are read again at every step. Only the first entry is shown, and if the
            // stores have become empty the null pointer hides the row.
            const auto& stores = object->stores();
            storeRow(*this, index, stores.empty() ? nullptr : &stores.begin()->second, crystal);
        },
        true, kLiveRowSeconds));
    // Remembered so that stopLiveRows can reach it. The pointers do not own the rows, so the list
    // must be cleared before the widgets are destroyed.
    liveRows_.push_back(row);
}

void InfoWindow::stopLiveRows() {
    for (wren::ui::Widget* row : liveRows_) row->stopAllActions();
    // Without the clearing, a later call would stop rows that may be gone by then.
    liveRows_.clear();
}

void InfoWindow::setArmyAttr(int32_t index, const std::string& label, const std::string& value) {
    wren::ui::Widget* row = panelRow(armyAttributes_, index);
    if (!row) return;
    // An empty label hides the row, and showing it again is part of the same call, so a reused row
    // needs no other preparation.
    row->setVisible(!label.empty());
    if (label.empty()) return;
    screen::setText(screen::child(row, "label_attr"), label);
    screen::setText(screen::child(row, "label_attr_con"), value);
}

void InfoWindow::showArmyAttributes(GameObject* object, const IDatabaseObject* record, bool upgradeMode) {
    if (!armyAttributes_) return;
    armyAttributes_->setVisible(true);
    // The number moves on only when a row is really filled, so missing columns leave no gaps in
    // the panel.
    int32_t index = 1;
    // These columns are read at position 0 whatever the level, since the panel describes the kind
    // of unit and not its progress.
    const auto has = [record](uint32_t column) { return record::has(record, column, 0); };
    const auto whole = [record](uint32_t column) { return wholeOf(record::number(record, column, 0)); };
    if (has(DataKeys::TheTypeOfAttack)) {
        // The oracle gets a treatment label and a fixed text; the value in its attack cell is not
        // looked at, only that there is one.
        if (record->id() == DataKeys::Oracle) {
            setArmyAttr(index++, screen::text("TID_TREAT_TYPE"), screen::text("TID_DAMAGE_SPUTTERING"));
        } else if (const char* kind = attackTypeText(whole(DataKeys::TheTypeOfAttack))) {
            setArmyAttr(index++, screen::text("TID_DAMAGE_TYPE"), screen::text(kind));
        }
    }
    if (has(DataKeys::AttackTargetType)) {
        // A value without a text gives null and uses up no row, so an unexpected number in a
        // record is left out and not shown raw.
        if (const char* target = targetTypeText(whole(DataKeys::AttackTargetType))) {
            setArmyAttr(index++, screen::text("TID_TAGER"), screen::text(target));
        }
    }
    if (has(DataKeys::PreferedTargetDamageMod)) {
        if (const char* favourite = favouriteTargetText(whole(DataKeys::PreferedTargetDamageMod))) {
            setArmyAttr(index++, screen::text("TID_LOVE_ATTACK"), screen::text(favourite));
        }
    }
    if (has(DataKeys::HousingSpace)) setArmyAttr(index++, screen::text("TID_NEED_SPACE"), intToString(whole(DataKeys::HousingSpace)));
    if (has(DataKeys::BuildingTime)) {
        // The cell is taken as seconds, as formatTimeSpan expects.
        setArmyAttr(index++, screen::text("TID_TROOP_TIME"), formatTimeSpan(whole(DataKeys::BuildingTime)));
    }
    if (has(DataKeys::Speed)) setArmyAttr(index++, screen::text("TID_SPEED_NUM"), intToString(whole(DataKeys::Speed)));
    // Hides what is left from a unit with more attributes.
    for (; index <= kArmyRows; ++index) setArmyAttr(index, "", "");
    if (wren::ui::Widget* info = screen::child(armyAttributes_, "info")) {
        // Description and upgrade time take turns: the first is shown outside upgrade mode, the
        // second in it.
        info->setVisible(!upgradeMode);
        if (!upgradeMode) screen::setText(info, kestrel::Kestrel::text(record::id(record::cell(record, DataKeys::InfoTID, 0))));
    }
    wren::ui::Widget* upgradeTime = screen::child(armyAttributes_, "upgradeTime");
    screen::setText(screen::child(upgradeTime, "label_time"), screen::text("TID_UPGRADE_TIME_LABEL"));
    if (wren::ui::Widget* time = screen::child(upgradeTime, "time")) {
        if (upgradeMode) {
            const int32_t level = GameWorld::instance().objectLevel(object->objInfo());
            // The column holds hours and is read at the unit's present level, which is the upgrade
            // now on offer. 1.5 hours become 5400 seconds for the text.
            const double hours = record::number(record, DataKeys::UpgradeTimeH, level);
            screen::setText(time, formatTimeSpan(kestrel::truncToInt32(hours * 3600.0)));
        }
        // Safe to use without its own test, because a found "time" proves that its parent exists.
        upgradeTime->setVisible(upgradeMode);
    }
}

void InfoWindow::setDefenseAttr(int32_t index, const std::string& key, const std::string& value) {
    wren::ui::Widget* row = panelRow(defenseAttributes_, index);
    if (!row) return;
    // As in the army panel an empty key hides the row. A row that lacks its "key" text is left as
    // it is, neither shown nor filled.
    if (key.empty()) {
        row->setVisible(false);
        return;
    }
    wren::ui::Widget* keyText = screen::child(row, "key");
    if (!keyText) return;
    row->setVisible(true);
    screen::setText(keyText, key);
    screen::setText(screen::child(row, "value"), value);
}

void InfoWindow::showDefenseAttributes(const IDatabaseObject* record, bool upgradeMode) {
    if (!defenseAttributes_) return;
    defenseAttributes_->setVisible(true);
    int32_t index = 1;
    const auto has = [record](uint32_t column) { return record::has(record, column, 0); };
    // The order of this table is the order of the rows. Each distance is read at position 0 and
    // passed on uncut, so cellsText can show fractions of a cell.
    const struct {
        uint32_t column;
        const char* key;
    } distances[] = {{DataKeys::DamageRadius, "TID_RANG"},
                     {DataKeys::AttackRange, "TID_ATTACK_RADIUS"},
                     {DataKeys::TriggerRadius, "TID_TRI_RADIUS"}};
    for (const auto& d : distances) {
        if (has(d.column)) setDefenseAttr(index++, screen::text(d.key), cellsText(record::number(record, d.column, 0)));
    }
    // From here on the rows follow the army panel: same texts, and again no row for a value
    // without one.
    if (has(DataKeys::TheTypeOfAttack)) {
        if (const char* kind = attackTypeText(wholeOf(record::number(record, DataKeys::TheTypeOfAttack, 0)))) {
            setDefenseAttr(index++, screen::text("TID_DAMAGE_TYPE"), screen::text(kind));
        }
    }
    if (has(DataKeys::AttackTargetType)) {
        if (const char* target = targetTypeText(wholeOf(record::number(record, DataKeys::AttackTargetType, 0)))) {
            setDefenseAttr(index++, screen::text("TID_TAGER"), screen::text(target));
        }
    }
    // Defences differ in how many of these columns they have, so the unused rows are hidden here.
    for (; index <= kDefenseRows; ++index) setDefenseAttr(index, "", "");
    if (wren::ui::Widget* info = screen::child(defenseAttributes_, "info")) {
        // The description gives way in upgrade mode; this panel has no upgrade time to put in its
        // place.
        info->setVisible(!upgradeMode);
        if (!upgradeMode) screen::setText(info, kestrel::Kestrel::text(record::id(record::cell(record, DataKeys::InfoTID, 0))));
    }
}
