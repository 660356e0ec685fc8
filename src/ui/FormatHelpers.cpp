/*
 * Builds the short texts the screens show from numbers, times, ranks and bytes, and also asks the
 * scripts for computed values, looks up class indexes and sorts troop lists. Translated words come
 * from three function-local caches that fill on first use and stay until clearWordCaches empties
 * them, so that call has to follow a change of language. The remaining text helpers keep no state
 * between calls.
 */
#include "src/ui/FormatHelpers.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/world/GameWorld.h"

namespace {

// Words of the UI language, fetched on first use and again after clearWordCaches.
struct WordCache {
    std::vector<const char*> keys;
    std::vector<std::string> words;

    // The size comparison is the test for a filled cache: after a clear it is 0 against the number
    // of keys, and every word is fetched again. The returned reference shows the emptied list once
    // clearWordCaches runs, so don't keep it.
    const std::vector<std::string>& get() {
        if (words.size() != keys.size()) {
            words.clear();
            for (const char* key : keys) words.push_back(kestrel::Kestrel::text(kestrel::HashString(key)));
        }
        return words;
    }
};

WordCache& timeUnitWords() {
    // The order must match kDivisors in formatTimeSpan, which uses one index for both lists.
    static WordCache cache{{"TID_MAIN_TIME_DAY", "TID_MAIN_TIME_HOUR", "TID_MAIN_TIME_MINUTE", "TID_MAIN_TIME_SECOND"}, {}};
    return cache;
}

WordCache& guildPostWords() {
    // Post 1 is the first entry: guildCareerText subtracts 1 from the post to get the index.
    static WordCache cache{{"TID_MEMBER", "TID_PT_ELDER", "TID_VICE_CHAIRMAN", "TID_CHAIRMAN"}, {}};
    return cache;
}

WordCache& guildJoinTypeWords() {
    static WordCache cache{{"TID_GUILD_JOIN_TYPE0", "TID_GUILD_JOIN_TYPE1", "TID_GUILD_JOIN_TYPE2"}, {}};
    return cache;
}

// Calls a script function with one integer and returns its one integer result. When the function
// isn't found, the fallback is returned before anything is pushed.
int scriptValue(const char* function, int argument, int fallback) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction(function)) return fallback;
    scripts.pushInt(argument);
    scripts.call(1, 1);
    // The result is taken before endCall finishes the call.
    const int value = scripts.popInt();
    scripts.endCall();
    return value;
}

template <typename T>
std::string decimal(T value) {
    // Even a 64-bit integer needs at most 20 characters with its sign, so to_chars can't run out
    // of room and its error code needs no check.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Expects 0 or more. Only values below 10 are padded, so 100 hours come out as three digits.
void appendTwoDigits(std::string& out, int value) {
    if (value < 10) out += '0';
    out += decimal(value);
}

constexpr char kHexDigits[] = "0123456789abcdef";

// The value of a hexadecimal digit, or -1.
constexpr std::array<int8_t, 256> makeDigitValues() {
    std::array<int8_t, 256> values{};
    // Marks non-digits with -1, because 0 is the value of a real digit.
    for (int i = 0; i < 256; ++i) values[i] = -1;
    for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<int8_t>(i);
    for (int i = 0; i < 6; ++i) {
        values['a' + i] = static_cast<int8_t>(10 + i);
        values['A' + i] = static_cast<int8_t>(10 + i);
    }
    return values;
}
constexpr std::array<int8_t, 256> kDigitValues = makeDigitValues();

// The troop and spell kinds in the order the troop lists show them.
constexpr DataKeys::Index kTroopOrder[] = {
    DataKeys::InfantryIndex,      DataKeys::ArchersIndex,      DataKeys::BountyHunterIndex,
    DataKeys::IntrepidPioneerIndex, DataKeys::WindSpiritIndex, DataKeys::OracleIndex,
    DataKeys::GriffinIndex,       DataKeys::TreantsIndex,      DataKeys::FireBallSpellIndex,
    DataKeys::HealingSpellIndex,  DataKeys::BerserkSpellIndex,
};

int rankOf(const TroopEntry& entry) { return troopDisplayRank(entry.type); }

}  // namespace

int getTotalExpByLevel(int level) { return scriptValue("UserData.getTotalExpByLevel", level + 1, 1); }

int resourceToGems(int amount) { return scriptValue("FuncUtil.resourceToGems", amount, 999999); }

int timeToGems(int seconds) { return scriptValue("FuncUtil.timeToGems", seconds, 0); }

std::string intToString(int value) { return decimal(value); }

std::string uintToString(unsigned value) { return decimal(value); }

std::string timesText(int64_t count) {
    std::string text(1, 'X');
    text += std::to_string(count);
    return text;
}

std::string formatThousands(uint32_t value) {
    const std::string digits = decimal(value);
    if (digits.size() < 4) return digits;
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    // The first group holds what is left over after the groups of three.
    size_t first = digits.size() % 3;
    // With 123456 nothing is left over, so the first group takes three digits; otherwise the text
    // would start with a blank. 1234567 leaves 1 and starts with "1".
    if (first == 0) first = 3;
    out.append(digits, 0, first);
    for (size_t i = first; i < digits.size(); i += 3) {
        out += ' ';
        out.append(digits, i, 3);
    }
    return out;
}

std::string formatTimeSpan(int seconds) {
    const std::vector<std::string>& words = timeUnitWords().get();
    if (seconds <= 0) return "0" + words[3];
    static constexpr int kDivisors[] = {86400, 3600, 60, 1};
    std::string out;
    int rest = seconds;
    int written = 0;
    // Whatever remains after two units is dropped, not rounded: 90061 seconds is 1 day and 1 hour,
    // and its minute and second don't show.
    for (int i = 0; i < 4; ++i) {
        if (rest >= kDivisors[i]) {
            out += decimal(rest / kDivisors[i]);
            out += words[i];
            rest %= kDivisors[i];
            ++written;
        }
        if (rest < 1 || written == 2) break;
    }
    return out;
}

std::string formatClock(int seconds) {
    if (seconds <= 0) return "00:00:00";
    std::string out;
    // 3661 seconds gives 1, 1 and 1, shown as "01:01:01".
    appendTwoDigits(out, seconds / 3600);
    out += ':';
    appendTwoDigits(out, seconds % 3600 / 60);
    out += ':';
    appendTwoDigits(out, seconds % 60);
    return out;
}

std::string starMaskText(int stars) {
    if (stars < 1 || stars > 3) return "000";
    std::string out(3, '0');
    for (int i = 0; i < stars; ++i) out[i] = '1';
    return out;
}

std::string starGlyphText(int stars) {
    switch (stars) {
    case 1: return "523";
    case 2: return "543";
    case 3: return "545";
    default: return "323";
    }
}

std::string guildCareerText(int post) {
    if (post < 1 || post > 4) return std::string();
    return guildPostWords().get()[post - 1];
}

std::string guildJoinTypeText(unsigned type) {
    // The parameter is unsigned, so a negative number passed in becomes a huge one and also ends
    // here.
    if (type > 2) return std::string();
    return guildJoinTypeWords().get()[type];
}

std::string trimSpaces(const char* text) {
    if (!text) return std::string();
    // Trimming only narrows this view. A text of blanks alone is used up by the first loop and
    // gives an empty string.
    std::string_view view(text);
    while (!view.empty() && view.back() == ' ') view.remove_suffix(1);
    while (!view.empty() && view.front() == ' ') view.remove_prefix(1);
    return std::string(view);
}

std::string bytesToHex(const uint8_t* data, size_t size) {
    std::string out;
    appendHex(out, data, size);
    return out;
}

void appendHex(std::string& out, const uint8_t* data, size_t size) {
    if (!data || size == 0) return;
    // Digits go after what the string already holds. Since the resize may move the string's
    // storage, data must not point into it.
    const size_t start = out.size();
    out.resize(start + size * 2);
    char* p = out.data() + start;
    for (size_t i = 0; i < size; ++i) {
        *p++ = kHexDigits[data[i] >> 4];
        *p++ = kHexDigits[data[i] & 0x0F];
    }
}

std::vector<uint8_t> hexToBytes(const std::string& text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2 + 1);
    for (size_t i = 0; i < text.size(); i += 2) {
        // The cast matters: a plain char may be negative for bytes above 127 and would index
        // before the table.
        const int high = kDigitValues[static_cast<uint8_t>(text[i])];
        if (high < 0) continue;
        // "1g2" gives two bytes: the pair "1g" has no low digit and yields 0x01, and the lone "2"
        // yields 0x02.
        const int low = i + 1 < text.size() ? kDigitValues[static_cast<uint8_t>(text[i + 1])] : -1;
        bytes.push_back(static_cast<uint8_t>(low < 0 ? high : high * 16 + low));
    }
    return bytes;
}

int objectClassIndex(uint32_t recordId) { return objectClassIndex(GameWorld::instance().dateCenter(), recordId); }

int objectClassIndex(const DataCenter* data, uint32_t recordId) {
    const IDatabaseObject* record = data ? data->data(recordId) : nullptr;
    if (!record) return DataCenter::kOtherClass;
    return DataCenter::classIndexOf(record->value({DataKeys::Class, 0}).asString());
}

int troopDisplayRank(uint32_t type) {
    for (int rank = 0; rank < static_cast<int>(std::size(kTroopOrder)); ++rank) {
        if (DataKeys::ids[kTroopOrder[rank]] == type) return rank;
    }
    // An unknown type shares rank 0 with the first kind, so such entries sort to the front of the
    // list.
    return 0;
}

void sortTroopEntries(std::vector<TroopEntry>& list, int lo, int hi) {
    lo = std::max(lo, 0);
    // An empty list makes hi -1, and the loop doesn't run.
    hi = std::min(hi, static_cast<int>(list.size()) - 1);
    while (lo < hi) {
        // The pivot leaves a hole that the scans below move entries into.
        const TroopEntry pivot = list[lo];
        // Ranks 2, 0, 1 take pivot 2: the entry of rank 1 fills the hole at the front, the left
        // scan then runs up to the freed last place, and the pivot lands there, giving 1, 0, 2.
        const int pivotRank = rankOf(pivot);
        int i = lo;
        int j = hi;
        while (i < j) {
            while (i < j && rankOf(list[j]) >= pivotRank) --j;
            // The right scan has to go first, because the hole starts at the left end. Each move
            // fills one hole and opens another at the entry's old place.
            if (i < j) list[i] = list[j];
            while (i < j && rankOf(list[i]) < pivotRank) ++i;
            if (i < j) list[j] = list[i];
        }
        // The scans have met at the hole: lower ranks stand to its left, equal or higher ones to
        // its right.
        list[i] = pivot;
        // The two sides are sorted apart, so which goes first changes nothing; the
        // smaller one takes the recursion, which keeps its depth logarithmic however
        // long a list the server sends.
        if (i - lo < hi - i) {
            sortTroopEntries(list, lo, i - 1);
            lo = i + 1;
        } else {
            sortTroopEntries(list, i + 1, hi);
            hi = i - 1;
        }
    }
}

void clearWordCaches() {
    // Only the words go. The keys stay, since get needs them to fetch the words again.
    timeUnitWords().words.clear();
    guildPostWords().words.clear();
    guildJoinTypeWords().words.clear();
}
