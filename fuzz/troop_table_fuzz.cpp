// The troop strip takes what downloaded scripts deliver: troop types, levels and
// counts through the troop visitor, the number of guild troops, the guild's id and
// flag, the number of guild flags and the flag pictures' names. The input is those
// values (32-bit little-endian words, delivered by scripts as whole numbers) and then
// what the screen does with the strip: troops used, cells touched, troops added,
// refreshes and reloads. Every cell's count and level must be text made of an integer,
// the exhausted count must match the list after a refresh, and the strip the input
// leaves draws without a GL error.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "fuzz/FuzzGL.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"
#include "src/script/GameBindings.h"
#include "src/ui/TroopTableView.h"
#include "tests/support/TroopCells.h"
#include "wren/base/Ref.h"
#include "wren/nodes/Scene.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

// The scripts of a game whose answers come from the global DATA, in the order the
// strip asks: each list as its length and (type, level, count) triples, the number of
// guild troops, the guild's id, then its flag and number of flags for each guild cell.
const char* const kScripts = R"lua(
local cursor = 0
local function nextValue()
    cursor = cursor + 1
    return DATA[cursor] or 0
end
-- Types are unsigned: a negative word stands for the type of the same bits.
local function deliver(v, method)
    local n = nextValue() % 16
    for _ = 1, n do v[method](v, nextValue() % 4294967296, nextValue(), nextValue()) end
end
TroopMgr = {
    visitSoldier = function(v) deliver(v, "onReceiveSoldier") end,
    visitSpell = function(v) deliver(v, "onReceiveSpell") end,
    visitGuildSoldier = function(v) deliver(v, "onReceiveSoldier") end,
    getGuildTroopNum = function() return nextValue() end,
}
GuildManage = {
    getMeGuildId = function() return nextValue() end,
    getMeGuildFlag = function() return nextValue() end,
}
Texture = {
    getNumGuildIcon = function() return nextValue() end,
    getGuildIcon = function(flag) return "guild_" .. flag .. ".png" end,
}
function RESTART() cursor = 0 end
)lua";

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    uint32_t word() {
        uint8_t bytes[4] = {0, 0, 0, 0};
        for (uint8_t& b : bytes) b = at_ < size_ ? data_[at_++] : 0;
        return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

bool isInteger(const std::string& text, bool withX) {
    size_t i = 0;
    if (withX) {
        if (text.empty() || text[0] != 'X') return false;
        i = 1;
    }
    if (i < text.size() && text[i] == '-') ++i;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

void checkCells(TroopTableView& strip) {
    wren::extension::TableView* table = strip.getTableView();
    for (wren::extension::TableViewCell* cell : table->getUsedCells()) {
        if (cell->getChildren().empty()) continue;
        auto* widget = dynamic_cast<wren::ui::Widget*>(cell->getChildren().at(0));
        auto* num = dynamic_cast<wren::ui::Text*>(wren::ui::findWidgetByName(widget, "num"));
        auto* level = dynamic_cast<wren::ui::Text*>(wren::ui::findWidgetByName(widget, "level"));
        if (num && !isInteger(num->getString(), true)) __builtin_trap();
        if (level && !isInteger(level->getString(), false)) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The screen the strip stands on, in a scene on stage, drawn on a headless context.
    static wren::Scene* scene = nullptr;
    static wren::ui::Widget* screen = [] {
        skyfort::fuzz::headlessDirector();
        skyfort::fuzz::ScratchFiles::folder();
        kestrel::Logger::instance()->setEnabled(false);
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        scripts.init();
        tolua_game_open(scripts.state());
        scripts.evaluateString(kScripts);
        scene = wren::Scene::create();
        scene->retain();
        scene->onEnter();
        wren::ui::Widget* made = wren::ui::Widget::create();
        scene->addChild(made);
        return made;
    }();
    static wren::ui::Widget* cellTemplate = [] {
        wren::ui::Widget* made = skyfort::test::troopCellTemplate(80, 90);
        made->retain();
        return made;
    }();
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();

    Input in(data, size);
    // The scripts' values: as many words as the first byte says.
    const int values = in.byte();
    std::string lua = "DATA = {";
    for (int i = 0; i < values; ++i) {
        // Whole numbers the size of the 32-bit arguments they go to.
        lua += std::to_string(static_cast<int32_t>(in.word())) + ",";
    }
    scripts.evaluateString(lua + "} RESTART()");

    {
        TroopTableView strip;
        strip.attachTo(screen, wren::Vec2(0, 0), wren::Size(1000, 100), wren::Size(80, 90), 1);
        wren::ui::Widget* mark = wren::ui::Widget::create();
        strip.setSelectMark(mark);
        strip.reload(-1, cellTemplate);
        checkCells(strip);
        wren::extension::TableView* table = strip.getTableView();
        while (in.more()) {
            const uint8_t op = in.byte();
            const int index = static_cast<int8_t>(in.byte());
            switch (op % 6) {
            case 0: strip.useTroop(index, static_cast<int32_t>(in.word()), table->cellAtIndex(index)); break;
            case 1: strip.tableCellTouched(table, table->cellAtIndex(index), nullptr); break;
            case 2: strip.addTroop(in.word(), static_cast<int32_t>(in.word()), static_cast<int32_t>(in.word())); break;
            case 3: {
                strip.refresh();
                int spent = 0;
                for (const TroopEntry& e : strip.entries()) spent += e.count <= 0 ? 1 : 0;
                if (spent != strip.exhaustedCount()) __builtin_trap();
                break;
            }
            case 4:
                scripts.evaluateString("RESTART()");
                strip.reload(-1, cellTemplate);
                break;
            default: strip.getCountAt(index); break;
            }
            checkCells(strip);
        }
        // What the input left of the strip, drawn: its cells' pictures and texts.
        if (skyfort::fuzz::drawOnce(scene) != 0) __builtin_trap();
        strip.detach();
    }
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    // The scripts' words, then the screen's operations.
    const auto input = [](std::initializer_list<uint32_t> words, std::initializer_list<uint8_t> ops) {
        std::string out(1, static_cast<char>(words.size()));
        for (uint32_t w : words) {
            for (int i = 0; i < 4; ++i) out += static_cast<char>((w >> (8 * i)) & 0xFF);
        }
        for (uint8_t op : ops) out += static_cast<char>(op);
        return out;
    };
    const uint32_t infantry = kestrel::HashString("Infantry").id();
    const uint32_t archers = kestrel::HashString("Archers").id();
    const uint32_t fireball = kestrel::HashString("FireBallSpell").id();
    // Two soldiers and a spell; two guild troops of a guild whose flag is 13 of 5.
    // Then: all Archers used, the spent cell touched, a refresh, a reload.
    seeds.add("army", input({2, archers, 0, 5, infantry, 2, 3, 1, fireball, 1, 2, 2, 2, archers, 4, 1, infantry, 5, 1, 7,
                             13, 5},
                            {0, 1, 5, 0, 0, 0, 1, 1, 3, 0, 4, 0}));
    // Levels and counts at the ends of their range, a count below 0, guild answers
    // of -1.
    seeds.add("extremes", input({2, infantry, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFF, 0x7FFFFFFF, 0, 1, 1,
                                 0xFFFFFFFF, 0xFFFFFFFF},
                                {0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 1, 0, 0, 0, 0x80, 2, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0,
                                 0, 0, 0x80, 3, 0}));
    seeds.add("empty", std::string());
}
