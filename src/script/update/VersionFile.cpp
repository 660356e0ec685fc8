/*
 * Turns the update server's version text into a plan of files to fetch, remove and check. The
 * steps feed one another: parseEntries splits the text into entries holding raw block text,
 * readRecords cuts those blocks into records, refusal looks for a reason to reject the result, and
 * comparePlan sets it against the installed version. comparePlan checks no paths itself, so
 * refusal has to come back empty before a plan is acted on. readMaintenance and readNewApp read
 * the notices an entry name can carry instead of a version. The functions share no state, and
 * results travel only through arguments and return values.
 */
#include "src/script/update/VersionFile.h"

#include <algorithm>
#include <set>

#include "Kestrel/src/script/ScriptFiles.h"

namespace versionfile {
namespace {

// The position of parseEntries within one entry, in the order the states are passed. After
// InRemovals the machine returns to BetweenEntries, never to BeforeList, so the list's opening
// brace is consumed once.
enum class ParseState { BeforeList, BetweenEntries, BeforeName, InName, BeforeFiles, InFiles, BeforeRemovals, InRemovals };

// A field longer than this is no field of a sane record; it is kept cut one byte past
// the longest path, so that such a path is still refused by name.
constexpr size_t kFieldBytes = kMaxPathBytes + 1;

// The records of a block, as the format reads them: each "}" ends a record, whose
// fields are the next quoted texts from where the record began, even past that "}".
// Quotes are found through their positions, so a block of many braces and few quotes
// costs one pass and a search per record, never a rescan.
template <typename Take>
bool readRecordsOf(std::string_view block, size_t fieldsPerRecord, size_t limit, size_t& count, Take take) {
    // Positions are gathered in ascending order, which the binary search below relies on.
    std::vector<size_t> quotes;
    for (size_t i = 0; i < block.size(); ++i) {
        if (block[i] == '"') quotes.push_back(i);
    }
    // Reused from record to record, so `take` must copy what it keeps. Only the first
    // fieldsPerRecord strings are written, and that number may not exceed three.
    std::string fields[3];
    size_t start = 0;
    for (;;) {
        const size_t brace = block.find('}', start);
        if (brace == std::string_view::npos) return true;
        // Quotes are paired afresh from the record's start. In {"a"},{"b","c","d"} the first
        // record reads a, b, c, because its fields run on past its brace; the second starts after
        // that brace and reads b, c, d.
        size_t q = static_cast<size_t>(std::lower_bound(quotes.begin(), quotes.end(), start) - quotes.begin());
        for (size_t f = 0; f < fieldsPerRecord; ++f, q += 2) {
            fields[f].clear();
            // A field needs both its quotes. When they run out, this and the later fields stay
            // empty, and q may step past the end unharmed.
            if (q + 1 < quotes.size()) {
                const size_t from = quotes[q] + 1;
                fields[f].assign(block.substr(from, std::min(quotes[q + 1] - from, kFieldBytes)));
            }
        }
        if (!fields[0].empty()) {
            // Counted before it is taken: with a limit of 2, the third record makes count 3 and
            // ends the read while two are held.
            if (++count > limit) return false;
            take(fields);
        }
        start = brace + 1;
    }
}

// The cast matters where char is signed: the bytes of UTF-8 text from 0x80 up would otherwise be
// negative and pass for control bytes.
bool isControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// sscanf's "%u": blanks, an optional sign, digits (saturated as strtoul does); 0 and
// nothing taken when no digit follows.
bool scanUnsigned(std::string_view text, size_t& at, uint32_t& value) {
    // Works on a copy of the position, so a failed read leaves both `at` and `value` as they were.
    size_t i = at;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    uint64_t number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Clamping at each digit keeps number within 32 bits, so the next multiplication by ten
        // cannot overflow 64 bits, however many digits follow.
        number = std::min<uint64_t>(number * 10 + static_cast<uint64_t>(text[i] - '0'), UINT32_MAX);
    }
    // A minus sign wraps modulo 2^32, so "-1" reads as 4294967295.
    value = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(number)) : static_cast<uint32_t>(number);
    at = i;
    return true;
}

// `at` must not exceed the text's length, or substr throws. The scanners keep to this by advancing
// only over characters they have matched.
bool scanLiteral(std::string_view text, size_t& at, std::string_view literal) {
    if (text.substr(at, literal.size()) != literal) return false;
    at += literal.size();
    return true;
}

// The vector keeps the order of first appearance; the set only answers whether a path is already
// there.
void appendOnce(std::vector<std::string>& list, std::set<std::string>& seen, const std::string& path) {
    if (seen.insert(path).second) list.push_back(path);
}

}  // namespace

std::vector<Entry> parseEntries(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::vector<Entry> entries;
    Entry entry;
    ParseState state = ParseState::BeforeList;
    int depth = 0;
    for (const char c : text) {
        if (c == '\r' || c == '\n') continue;
        switch (state) {
        case ParseState::BeforeList:
            if (c == '{') state = ParseState::BetweenEntries;
            break;
        case ParseState::BetweenEntries:
            if (c == '{') {
                // The previous entry was moved into the list, so its strings must be reset before
                // anything is appended to them.
                entry = Entry();
                state = ParseState::BeforeName;
            }
            break;
        case ParseState::BeforeName:
            if (c == '"') state = ParseState::InName;
            break;
        case ParseState::InName:
            if (c == '"') {
                state = ParseState::BeforeFiles;
            } else if (entry.name.size() <= kMaxNameBytes) {
                entry.name += c;
            }
            break;
        case ParseState::BeforeFiles:
        case ParseState::BeforeRemovals:
            if (c == '{') {
                depth = 1;
                state = state == ParseState::BeforeFiles ? ParseState::InFiles : ParseState::InRemovals;
            }
            break;
        case ParseState::InFiles:
        case ParseState::InRemovals: {
            // Depth starts at 1 for the block's own brace. In {{"a","b","c"}} the inner pair goes
            // to 2 and back to 1 and is kept in the text, while the last brace reaches 0 and is
            // left out. Braces count inside quotes too.
            if (c == '{') ++depth;
            if (c == '}' && --depth == 0) {
                if (state == ParseState::InFiles) {
                    state = ParseState::BeforeRemovals;
                } else {
                    entries.push_back(std::move(entry));
                    // The entry's own closing brace is still to come; BetweenEntries passes over
                    // it, since it reacts only to an opening one.
                    state = ParseState::BetweenEntries;
                }
                break;
            }
            (state == ParseState::InFiles ? entry.files : entry.removals) += c;
            break;
        }
        }
    }
    return entries;
}

bool readFileRecords(std::string_view block, std::vector<FileRecord>& out, size_t limit) {
    // Starts from what `out` already holds, so the limit bounds the whole vector and not just this
    // block's share.
    size_t count = out.size();
    return readRecordsOf(block, 3, limit, count, [&out](std::string (&fields)[3]) {
        out.push_back({fields[0], fields[1], fields[2]});
    });
}

bool readRemovalRecords(std::string_view block, std::vector<std::string>& out, size_t limit) {
    size_t count = out.size();
    return readRecordsOf(block, 1, limit, count, [&out](std::string (&fields)[3]) { out.push_back(fields[0]); });
}

bool readRecords(const std::vector<Entry>& entries, std::vector<Records>& out) {
    out.clear();
    // One budget for files and removals of all entries: an entry with three files and one removal
    // leaves 19996 for the rest. The readers never exceed the limit they are given, so the
    // subtractions cannot wrap. On failure `out` keeps the entries completed so far.
    size_t left = kMaxRecords;
    for (const Entry& entry : entries) {
        Records records;
        records.name = entry.name;
        if (!readFileRecords(entry.files, records.files, left)) return false;
        left -= records.files.size();
        if (!readRemovalRecords(entry.removals, records.removals, left)) return false;
        left -= records.removals.size();
        out.push_back(std::move(records));
    }
    return true;
}

const char* recordPathFault(std::string_view path) {
    if (path.empty()) return "empty";
    if (path.size() > kMaxPathBytes) return "too long";
    if (std::any_of(path.begin(), path.end(), [](char c) { return c == '\\' || isControlByte(c); })) {
        return "a backslash or a control byte";
    }
    if (path.front() == '/') return "absolute";
    // The bound includes path.size() so that a trailing slash is seen: "a/" yields the step "a",
    // then an empty step at position 2, which is refused. A plain "a" moves start to 2, past its
    // length of 1, and ends.
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view step = path.substr(start, end - start);
        if (step.empty()) return "an empty step";
        if (step == ".") return "a '.' step";
        if (step == "..") return "a '..' step";
        start = end + 1;
    }
    // The scripts' own rule for a name inside the writable folder, after the format's.
    return kestrel::isContainedName(std::string(path)) ? nullptr : "not inside the writable folder";
}

bool isSafeRecordPath(std::string_view path) { return recordPathFault(path) == nullptr; }

bool readMaintenance(std::string_view name, uint32_t& start, uint32_t& period) {
    if (name.substr(0, kMaintenancePrefix.size()) != kMaintenancePrefix) return false;
    // Zeroed up front because a number that fails to scan leaves its variable alone. "start=5,
    // period=60" gives 5 and 60; "start=5;period=60" stops at the semicolon and gives 5 and 0.
    // Both still count as maintenance notices.
    start = period = 0;
    size_t at = kMaintenancePrefix.size();
    // Each step reads only when the one before it did, as the scan stops at the first
    // mismatch.
    if (!scanLiteral(name, at, "start=") || !scanUnsigned(name, at, start) || !scanLiteral(name, at, ",")) return true;
    while (at < name.size() && (name[at] == ' ' || name[at] == '\t')) ++at;
    if (scanLiteral(name, at, "period=")) scanUnsigned(name, at, period);
    return true;
}

bool readNewApp(std::string_view name, std::string& link) {
    if (name.substr(0, kNewAppPrefix.size()) != kNewAppPrefix) return false;
    link.assign(name.substr(kNewAppPrefix.size()));
    return true;
}

std::string refusal(const std::vector<Records>& entries) {
    // Texts from the server go to the log cut short.
    auto shown = [](std::string_view text) {
        constexpr size_t kShownBytes = 64;
        return text.size() <= kShownBytes ? std::string(text) : std::string(text.substr(0, kShownBytes)) + "...";
    };
    // Holds views into `entries`, which stays unchanged while they are in use.
    std::set<std::string_view> seen;
    for (const Records& entry : entries) {
        if (entry.name.size() > kMaxNameBytes) {
            return "names a version longer than " + std::to_string(kMaxNameBytes) + " bytes: " + shown(entry.name);
        }
        seen.clear();
        for (const FileRecord& file : entry.files) {
            if (const char* fault = recordPathFault(file.path)) {
                return "names a refused path: " + file.path + " (" + fault + ")";
            }
            if (file.digest.size() > kMaxFieldBytes || file.mode.size() > kMaxFieldBytes) {
                return "gives " + file.path + " a digest or mode longer than " + std::to_string(kMaxFieldBytes) +
                       " bytes";
            }
            // Comparing bytes is enough to find duplicates, because the path check above has
            // already refused other spellings of the same path.
            if (!seen.insert(file.path).second) {
                return "lists " + file.path + " twice in the files of the version " + shown(entry.name);
            }
        }
        // Cleared between the blocks, so one entry may both list and remove a path; comparePlan
        // settles that case.
        seen.clear();
        for (const std::string& path : entry.removals) {
            if (const char* fault = recordPathFault(path)) return "names a refused path: " + path + " (" + fault + ")";
            if (!seen.insert(path).second) {
                return "lists " + path + " twice in the removals of the version " + shown(entry.name);
            }
        }
    }
    return std::string();
}

Plan comparePlan(const std::vector<Records>& entries, const std::string& installed, bool restartAll) {
    Plan plan;
    std::set<std::string> downloads, removals, checks;
    bool found = false;
    for (const Records& entry : entries) {
        for (const FileRecord& file : entry.files) {
            // Assignment lets a later entry overwrite an earlier digest. It stands before the
            // restartAll test because a full fetch needs the digests as well.
            plan.digests[file.path] = file.digest;
            if (restartAll) continue;
            if (found) appendOnce(plan.downloads, downloads, file.path);
            appendOnce(plan.checks, checks, file.path);
        }
        if (!restartAll) {
            for (const std::string& path : entry.removals) appendOnce(plan.removals, removals, path);
        }
        // Set only after the entry's own files are handled, so the installed version's files are
        // checked but not planned for download. With entries 1, 2 and 3 and version 2 installed,
        // only the files of 3 are.
        if (entry.name == installed) found = true;
    }
    if (restartAll || !found) {
        for (const Records& entry : entries) {
            for (const FileRecord& file : entry.files) appendOnce(plan.downloads, downloads, file.path);
            for (const std::string& path : entry.removals) appendOnce(plan.removals, removals, path);
        }
    }
    // The overlap is collected before either list is trimmed, since the second erase could no
    // longer find it once the downloads had lost those paths. `checks` is not trimmed, so a path
    // taken off both lists still has its local copy compared.
    std::set<std::string> both;
    for (const std::string& path : plan.downloads) {
        if (removals.count(path)) both.insert(path);
    }
    std::erase_if(plan.downloads, [&both](const std::string& path) { return both.count(path) != 0; });
    if (!restartAll) std::erase_if(plan.removals, [&both](const std::string& path) { return both.count(path) != 0; });
    return plan;
}

}  // namespace versionfile
