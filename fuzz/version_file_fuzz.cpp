// The asset update's version file comes from the update server: its entries, their
// records, the notices in entry names and the comparison that turns them into files
// to fetch and remove.
#include <set>
#include <string>
#include <string_view>

#include "fuzz/FuzzTarget.h"
#include "src/script/update/VersionFile.h"

namespace {

// Takes the input through the version file's stages in order: text to entries, entries to records,
// records to a verdict and then to a plan. After each stage the results must keep their limits,
// and a broken one traps. Path spelling and repeats within an entry are checked just for records
// that are not refused. The comparison runs on refused records too, so its lists must come out
// free of repeats even when the records hold some.
void mustHold(bool condition) {
    if (!condition) __builtin_trap();
}

// A set drops repeats, so a list of "r" and "r" gives 1 against 2 and fails; an empty list passes.
bool unique(const std::vector<std::string>& list) {
    return std::set<std::string>(list.begin(), list.end()).size() == list.size();
}

// Steps of a name, each neither empty, "." nor "..": one spelling of each file.
bool normalForm(const std::string& path) {
    if (path.empty() || path.size() > versionfile::kMaxPathBytes) return false;
    // An empty step reveals a leading, doubled or trailing slash. "a/" gives "a", then start
    // equals the length, where substr still returns an empty text, and the path fails.
    size_t start = 0;
    for (;;) {
        const size_t end = path.find('/', start);
        const std::string step = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (step.empty() || step == "." || step == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<versionfile::Entry> entries = versionfile::parseEntries(text);
    size_t held = 0;
    for (const versionfile::Entry& entry : entries) {
        // A parsed name may be one byte over the limit here; the exact limit is checked below,
        // once refusal() has passed the records.
        mustHold(entry.name.size() <= versionfile::kMaxNameBytes + 1);
        held += entry.name.size() + entry.files.size() + entry.removals.size();
        uint32_t start = 0, period = 0;
        versionfile::readMaintenance(entry.name, start, period);
        std::string link;
        if (versionfile::readNewApp(entry.name, link)) mustHold(link.size() < entry.name.size());
    }
    // The entries hold nothing the text did not.
    mustHold(held <= size);
    std::vector<versionfile::Records> records;
    // Entries that cannot be read as records are an accepted outcome, so the input ends here
    // without a trap.
    if (!versionfile::readRecords(entries, records)) return 0;
    size_t count = 0;
    for (const versionfile::Records& entry : records) {
        count += entry.files.size() + entry.removals.size();
        for (const versionfile::FileRecord& file : entry.files) {
            mustHold(!file.path.empty() && file.path.size() <= versionfile::kMaxPathBytes + 1);
            versionfile::isSafeRecordPath(file.path);
        }
    }
    mustHold(count <= versionfile::kMaxRecords);
    // What is not refused has bounded texts, one spelling of each path and no path
    // twice in a block.
    if (versionfile::refusal(records).empty()) {
        for (const versionfile::Records& entry : records) {
            mustHold(entry.name.size() <= versionfile::kMaxNameBytes);
            // The set is new for each entry: two versions may ship the same path, but one version
            // may not list it twice.
            std::set<std::string> files;
            for (const versionfile::FileRecord& file : entry.files) {
                mustHold(normalForm(file.path) && files.insert(file.path).second);
                mustHold(file.digest.size() <= versionfile::kMaxFieldBytes &&
                         file.mode.size() <= versionfile::kMaxFieldBytes);
            }
            for (const std::string& path : entry.removals) mustHold(normalForm(path));
            mustHold(unique(entry.removals));
        }
    }
    // The first record's name plays the installed version, so the comparison starts from a version
    // that is in the list; without records it is empty.
    const std::string installed = records.empty() ? std::string() : records.front().name;
    for (const bool restartAll : {false, true}) {
        const versionfile::Plan plan = versionfile::comparePlan(records, installed, restartAll);
        mustHold(unique(plan.downloads) && unique(plan.removals) && unique(plan.checks));
        // Each file to fetch must have its digest in the plan.
        for (const std::string& path : plan.downloads) mustHold(plan.digests.count(path) == 1);
    }
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("three versions",
              "{\n"
              "  {\"1.0.0\", {{\"datafiles/script/main.lua\", \"0123456789abcdef0123456789abcdef\", \"0\"}}, "
              "{{\"datafiles/old.png\"}}},\n"
              "  {\"1.0.1\", {{\"datafiles/ui/a.png\", \"fedcba9876543210fedcba9876543210\", \"0\"}}, {}},\n"
              "  {\"1.0.2\", {{\"datafiles/old.png\", \"00000000000000000000000000000000\", \"1\"}}, "
              "{{\"datafiles/ui/a.png\"}}},\n"
              "}\n");
    seeds.add("notices",
              "{{\"underMaintenance:start=100, period=60\", {}, {}}, {\"download:https://store.example/app\", {}, {}}}");
    seeds.add("nested and broken",
              "junk{{\"a\r\nb\", {{{\"x\"}}}, {\"y\"}}, {\"c\" {\"p\",\"d\"} {\"q\"}}, {\"open\", {\"z\"");
    seeds.add("braces without quotes", "{{\"v\", {}}}}}}}}}}, {}}}");
    // Of these paths normalForm accepts just "a" and "r", and each of those appears twice in its
    // block.
    seeds.add("spellings of one file",
              "{{\"1.0\", {{\"a\", \"d\", \"0\"}, {\"./a\", \"d\", \"0\"}, {\"a/\", \"d\", \"0\"}, "
              "{\"b//a\", \"d\", \"0\"}, {\"a\"}}, {{\"r\"}, {\"r\"}}}}");
    // The length is given because a plain literal would end at the zero byte. 40 bytes stop inside
    // the second block, after its first {} and comma.
    seeds.add("a zero byte", std::string("{{\"v\", {{\"a\", \"d\", \"m\"}}, {}}\0{{\"w\", {}, {}}}", 40));
}
