// Battle videos come from the writable folder and from downloads: a file is read whole
// or refused whole, and what is read writes back to a file that reads the same.
#include <cstdint>
#include <string>

#include "fuzz/FuzzTarget.h"
#include "src/fight/BattleVideoFile.h"

namespace {

// Reads the input as a battle video and, if it is accepted, writes the tables out and reads them
// again. Both readings must agree in tables, extra data and whether extra data was there; the
// written bytes are not compared with the input, just what they read back as. sameTables does the
// comparing, and battle() builds a recording from which the seeds are written.
bool sameTables(const VideoTables& a, const VideoTables& b) {
    if (a.fightTimes != b.fightTimes || a.routeText != b.routeText || a.mapJson != b.mapJson ||
        a.events != b.events || a.drops.size() != b.drops.size() || a.controlFires.size() != b.controlFires.size() ||
        a.moatSpells != b.moatSpells) {
        return false;
    }
    // Both iterators move together and just i is tested against its end, which relies on the equal
    // sizes checked above.
    for (auto i = a.drops.begin(), j = b.drops.begin(); i != a.drops.end(); ++i, ++j) {
        // Exact comparison: a NaN position differs even from itself, so a file holding one must be
        // refused by read or the check below traps.
        if (i->first != j->first || i->second.type != j->second.type || i->second.tag != j->second.tag ||
            i->second.skip != j->second.skip || i->second.x != j->second.x || i->second.y != j->second.y) {
            return false;
        }
    }
    return true;
}

// A battle's recording as the store writes it.
VideoTables battle() {
    VideoTables t;
    t.routeText = "000002010100000064000000789c";
    t.mapJson = "{\"buildings\":[{\"id\":1,\"x\":20,\"y\":20}]}";
    for (int32_t i = 0; i < 3; ++i) {
        VideoSoliderData drop;
        // The top bit makes these keys negative: -2147483648, -2147483647 and -2147483646, apart
        // from the small positive keys used below.
        drop.key = static_cast<int32_t>(0x80000000u | uint32_t(i));
        drop.skip = 0;
        drop.type = 0x1234u + uint32_t(i);
        drop.tag = 11;
        drop.x = 0.5f * float(i);
        drop.y = 1.0f;
        t.drops.emplace(drop.key, drop);
        t.events.emplace(drop.key, 1);
    }
    VideoSoliderData spell;
    spell.key = 600;
    spell.skip = 0;
    spell.x = 12.0f;
    spell.y = 14.0f;
    t.drops.emplace(600, spell);
    // Events share their key with the table entry they go with: 4 with the spell's drop, 2 with
    // the control fire, 3 with the moat spells.
    t.events.emplace(600, 4);
    t.events.emplace(600, 2);
    t.controlFires.emplace(600, kestrel::Vector2F(0.25f, 0.5f));
    t.events.emplace(900, 3);
    t.moatSpells.emplace(900, 1);
    t.events.emplace(1500, 3);
    t.moatSpells.emplace(1500, 3);
    t.fightTimes = {4200};
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VideoTables tables;
    std::string extra;
    bool hasExtra = false;
    if (!BattleVideoFile::read(data, size, tables, extra, hasExtra)) {
        // Refused whole.
        if (!tables.events.empty() || !tables.drops.empty() || !tables.mapJson.empty()) __builtin_trap();
        return 0;
    }
    // A null pointer means no extra data, which differs from extra data that is empty; hasExtra
    // keeps the two apart.
    const std::string written = BattleVideoFile::write(tables, hasExtra ? &extra : nullptr);
    VideoTables again;
    std::string extraAgain;
    bool hasExtraAgain = false;
    if (!BattleVideoFile::read(reinterpret_cast<const uint8_t*>(written.data()), written.size(), again, extraAgain,
                               hasExtraAgain) ||
        !sameTables(tables, again) || extraAgain != extra || hasExtraAgain != hasExtra) {
        __builtin_trap();
    }
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    const VideoTables t = battle();
    const std::string extra = "{\"stars\":2,\"percent\":61}";
    seeds.add("battle", BattleVideoFile::write(t, &extra));
    seeds.add("battle without extra data", BattleVideoFile::write(t, nullptr));
    seeds.add("empty recording", BattleVideoFile::write(VideoTables(), nullptr));
    const std::string whole = BattleVideoFile::write(t, &extra);
    // Half of a valid file, so it begins well and breaks off partway.
    seeds.add("cut", whole.substr(0, whole.size() / 2));
    seeds.add("header only", std::string(BattleVideoFile::kHeader, BattleVideoFile::kHeaderBytes));
}
