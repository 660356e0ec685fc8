#include "Kestrel/src/script/LuaPatterns.h"

#include <lua.hpp>

#include <cstdint>
#include <cstring>
#include <iterator>

// Every function here may be left by a Lua error (a bad argument, a malformed pattern,
// a replacement function that raises, the charge, memory): Lua unwinds with longjmp,
// so nothing here holds an object whose destructor would have to run. What outlives a
// few bytes lives in userdata on the Lua stack, where the collector finds it.

namespace kestrel {
namespace {
namespace patterns {

constexpr uint32_t kMaxCaptures = LUA_MAXCAPTURES;
constexpr size_t kNoMatch = SIZE_MAX;

// What the installed functions share through their first upvalue.
struct PatternState {
    PatternCharge charge;
    size_t uncharged;  // steps of finished calls not charged yet
};

// The C locale's character classes, so that a pattern means the same whatever locale
// the process runs in.
enum ClassBit : uint16_t {
    kAlpha = 1 << 0,
    kControl = 1 << 1,
    kDigit = 1 << 2,
    kLower = 1 << 3,
    kPunct = 1 << 4,
    kSpace = 1 << 5,
    kUpper = 1 << 6,
    kAlnum = 1 << 7,
    kHexDigit = 1 << 8,
    kZero = 1 << 9,
};

struct ClassTable {
    uint16_t bits[256];
};

constexpr ClassTable makeClassTable() {
    ClassTable table{};
    for (int c = 0; c < 256; ++c) {
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        const bool digit = c >= '0' && c <= '9';
        uint16_t bits = 0;
        if (upper || lower) bits |= kAlpha;
        if (c < 32 || c == 127) bits |= kControl;
        if (digit) bits |= kDigit;
        if (lower) bits |= kLower;
        if (c > 32 && c < 127 && !upper && !lower && !digit) bits |= kPunct;
        if (c == ' ' || (c >= '\t' && c <= '\r')) bits |= kSpace;
        if (upper) bits |= kUpper;
        if (upper || lower || digit) bits |= kAlnum;
        if (digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) bits |= kHexDigit;
        if (c == 0) bits |= kZero;
        table.bits[c] = bits;
    }
    return table;
}

constexpr ClassTable kClasses = makeClassTable();

bool isUpperLetter(unsigned char c) { return c >= 'A' && c <= 'Z'; }

// The class that the letter after a '%' names, in either case (the upper case is the
// complement), or 0 for a byte that stands for itself.
uint16_t classOf(unsigned char letter) {
    switch (isUpperLetter(letter) ? letter + ('a' - 'A') : letter) {
    case 'a': return kAlpha;
    case 'c': return kControl;
    case 'd': return kDigit;
    case 'l': return kLower;
    case 'p': return kPunct;
    case 's': return kSpace;
    case 'u': return kUpper;
    case 'w': return kAlnum;
    case 'x': return kHexDigit;
    case 'z': return kZero;
    default: return 0;
    }
}

struct ByteSet {
    uint32_t words[8];
};

bool contains(const ByteSet& set, unsigned char c) { return (set.words[c >> 5] >> (c & 31)) & 1u; }
void insert(ByteSet& set, unsigned char c) { set.words[c >> 5] |= 1u << (c & 31); }

// Each class as a set, for the sets that name one.
struct ClassSets {
    ByteSet of[10];
};

constexpr ClassSets makeClassSets() {
    ClassSets sets{};
    for (int bit = 0; bit < 10; ++bit) {
        for (int c = 0; c < 256; ++c) {
            if (kClasses.bits[c] & (1 << bit)) sets.of[bit].words[c >> 5] |= 1u << (c & 31);
        }
    }
    return sets;
}

constexpr ClassSets kClassSets = makeClassSets();

int bitIndex(uint16_t bit) {
    int index = 0;
    while (!(bit & 1u << index)) ++index;
    return index;
}

// A pattern is translated into a row of items before it is matched. Matching stays
// faithful to how the library reads a pattern as it goes: an item it would refuse
// becomes an error item, raised only when the matcher gets there.
enum Op : uint8_t {
    kEnd,
    kError,
    kOpen,
    kPosition,
    kClose,
    kEndAnchor,
    kLiteral,
    kBalance,
    kFrontier,
    kBackReference,
    kNever,  // a back-reference to a position capture, which the library never matches
    // Items that match one subject byte, each with a quantifier.
    kByte,
    kAny,
    kClass,
    kSet,
};

enum Quantifier : uint8_t { kOnce, kOptional, kGreedy, kAtLeastOnce, kLazy };

struct Item {
    uint8_t op;
    uint8_t quantifier;
    // kByte: the byte; kClass: 1 for the complement; kBalance: the opening byte;
    // captures: the index; kLiteral: with b, the length.
    uint8_t a;
    uint8_t b;  // kBalance: the closing byte
    // kLiteral: the offset in the pattern; kClass: its bits; kSet, kFrontier: the set;
    // kError: the message.
    uint32_t arg;
};

constexpr size_t kLongestLiteral = 0xFFFF;

size_t literalLength(const Item& item) { return item.a | size_t(item.b) << 8; }

enum Message : uint32_t {
    kTooManyCaptures,
    kInvalidPatternCapture,
    kUnbalancedPattern,
    kMissingFrontierSet,
    kMissingSetEnd,
    kEndsWithPercent,
    kInvalidCaptureIndex,
};

const char* const kMessages[] = {
    "too many captures",
    "invalid pattern capture",
    "unbalanced pattern",
    "missing '[' after '%f' in pattern",
    "malformed pattern (missing ']')",
    "malformed pattern (ends with '%')",
    "invalid capture index",
};

enum CaptureKind : uint8_t { kUnfinished, kClosed, kPositionCapture };

// A translated pattern.
struct Program {
    const Item* items;
    const ByteSet* sets;
    uint32_t quantified;  // items with a quantifier: the deepest the choices can go
    uint32_t captures;    // captures the whole pattern opens
    uint8_t kinds[kMaxCaptures];  // what each is at the pattern's end
};

// Translates a pattern into the room given, and counts what the whole of it takes.
struct Translator {
    Translator(const unsigned char* pattern, size_t length, Item* items, size_t itemRoom, ByteSet* sets,
               size_t setRoom)
        : pattern(pattern), length(length), items(items), itemRoom(itemRoom), sets(sets), setRoom(setRoom) {}

    bool fitted() const { return itemCount <= itemRoom && setCount <= setRoom; }

    const unsigned char* pattern;
    size_t length;
    Item* items;
    size_t itemRoom;
    ByteSet* sets;
    size_t setRoom;
    uint32_t itemCount = 0;
    uint32_t setCount = 0;
    uint32_t quantified = 0;
    uint32_t captures = 0;
    uint8_t kinds[kMaxCaptures] = {};
    size_t lastLiteralEnd = SIZE_MAX;
    size_t lastLiteralLength = 0;

    void add(uint8_t op, uint8_t quantifier = kOnce, uint8_t a = 0, uint8_t b = 0, uint32_t arg = 0) {
        if (itemCount < itemRoom) items[itemCount] = Item{op, quantifier, a, b, arg};
        ++itemCount;
        if (quantifier != kOnce) ++quantified;
    }

    void addError(Message message) { add(kError, kOnce, 0, 0, message); }

    // A plain byte of the pattern at `at`: it joins the literal just before it when
    // that one ends there.
    void addLiteralByte(size_t at) {
        if (itemCount > 0 && lastLiteralEnd == at && lastLiteralLength < kLongestLiteral) {
            ++lastLiteralLength;
            if (itemCount - 1 < itemRoom) {
                items[itemCount - 1].a = uint8_t(lastLiteralLength);
                items[itemCount - 1].b = uint8_t(lastLiteralLength >> 8);
            }
        } else {
            add(kLiteral, kOnce, 1, 0, uint32_t(at));
            lastLiteralLength = 1;
        }
        lastLiteralEnd = at + 1;
    }

    // The index of the ']' that closes the set opening at `open`, or 0 when the
    // pattern ends first. The first member is taken whatever it is, so "[]]" and
    // "[^]]" hold ']', and a '%' takes the byte after it along, so "[%]]" does too.
    size_t setEnd(size_t open) const {
        size_t i = open + 1;
        if (i < length && pattern[i] == '^') ++i;
        for (;;) {
            if (i >= length) return 0;
            if (pattern[i++] == '%' && i < length) ++i;
            if (i < length && pattern[i] == ']') return i;
        }
    }

    // The set between `open` and `close`, as the library reads its members: '%' and a
    // class letter or a byte; a byte, '-' and a byte as a range, unless the '-' is
    // the last member; any other byte for itself. A range can take a '%' as its end
    // and leave the byte after it on its own; that byte may then escape the closing
    // ']', which is read as a member too.
    uint32_t addSet(size_t open, size_t close) {
        if (setCount < setRoom) {
            ByteSet& set = sets[setCount];
            set = ByteSet{};
            size_t i = open + 1;
            const bool negated = pattern[i] == '^';
            if (negated) ++i;
            while (i < close) {
                if (pattern[i] == '%') {
                    insertEscaped(set, pattern[i + 1]);
                    i += 2;
                } else if (pattern[i + 1] == '-' && i + 2 < close) {
                    for (unsigned c = pattern[i]; c <= pattern[i + 2]; ++c) insert(set, uint8_t(c));
                    i += 3;
                } else {
                    insert(set, pattern[i]);
                    ++i;
                }
            }
            if (negated) {
                for (uint32_t& word : set.words) word = ~word;
            }
        }
        return setCount++;
    }

    static void insertEscaped(ByteSet& set, unsigned char c) {
        const uint16_t bits = classOf(c);
        if (bits == 0) {
            insert(set, c);
            return;
        }
        const ByteSet& members = kClassSets.of[bitIndex(bits)];
        const uint32_t flip = isUpperLetter(c) ? ~0u : 0u;
        for (int w = 0; w < 8; ++w) set.words[w] |= members.words[w] ^ flip;
    }

    void translate() {
        size_t i = 0;
        for (;;) {
            if (i == length) {
                add(kEnd);
                return;
            }
            const unsigned char c = pattern[i];
            if (c == '(') {
                if (captures >= kMaxCaptures) return addError(kTooManyCaptures);
                const bool position = i + 1 < length && pattern[i + 1] == ')';
                kinds[captures] = position ? kPositionCapture : kUnfinished;
                add(position ? kPosition : kOpen, kOnce, uint8_t(captures++));
                i += position ? 2 : 1;
                continue;
            }
            if (c == ')') {
                // It closes the latest capture still open.
                uint32_t open = captures;
                while (open > 0 && kinds[open - 1] != kUnfinished) --open;
                if (open == 0) return addError(kInvalidPatternCapture);
                kinds[open - 1] = kClosed;
                add(kClose, kOnce, uint8_t(open - 1));
                ++i;
                continue;
            }
            if (c == '$' && i + 1 == length) {
                add(kEndAnchor);
                ++i;
                continue;
            }
            if (c == '%' && i + 1 < length) {
                const unsigned char next = pattern[i + 1];
                if (next == 'b') {
                    if (i + 3 >= length) return addError(kUnbalancedPattern);
                    add(kBalance, kOnce, pattern[i + 2], pattern[i + 3]);
                    i += 4;
                    continue;
                }
                if (next == 'f') {
                    i += 2;
                    if (i >= length || pattern[i] != '[') return addError(kMissingFrontierSet);
                    const size_t close = setEnd(i);
                    if (close == 0) return addError(kMissingSetEnd);
                    add(kFrontier, kOnce, 0, 0, addSet(i, close));
                    i = close + 1;
                    continue;
                }
                if (next >= '0' && next <= '9') {
                    const uint32_t index = uint32_t(next - '1');  // '0' wraps past every index
                    if (next == '0' || index >= captures || kinds[index] == kUnfinished) {
                        return addError(kInvalidCaptureIndex);
                    }
                    add(kinds[index] == kPositionCapture ? kNever : kBackReference, kOnce, uint8_t(index));
                    i += 2;
                    continue;
                }
            }
            // One subject byte, maybe repeated.
            uint8_t op = kByte;
            uint8_t a = c;
            uint32_t arg = 0;
            size_t end = i + 1;
            if (c == '[') {
                const size_t close = setEnd(i);
                if (close == 0) return addError(kMissingSetEnd);
                op = kSet;
                arg = addSet(i, close);
                end = close + 1;
            } else if (c == '%') {
                if (i + 1 >= length) return addError(kEndsWithPercent);
                const unsigned char escaped = pattern[i + 1];
                arg = classOf(escaped);
                if (arg != 0) {
                    op = kClass;
                    a = isUpperLetter(escaped);
                } else {
                    a = escaped;
                }
                end = i + 2;
            } else if (c == '.') {
                op = kAny;
            }
            uint8_t quantifier = kOnce;
            if (end < length) {
                switch (pattern[end]) {
                case '?': quantifier = kOptional; break;
                case '*': quantifier = kGreedy; break;
                case '+': quantifier = kAtLeastOnce; break;
                case '-': quantifier = kLazy; break;
                default: break;
                }
            }
            if (op == kByte && quantifier == kOnce && c != '%') {
                addLiteralByte(i);
            } else {
                add(op, quantifier, a, 0, arg);
            }
            i = end + (quantifier != kOnce);
        }
    }
};

// Room in the caller's frame for the program of a pattern of common length; a longer
// one is translated again into a userdata.
struct ProgramSpace {
    Program program;
    Item items[48];
    ByteSet sets[8];
};

struct Capture {
    size_t start;
    size_t length;
};

// A way not taken yet: for '?', going on from `position` without the byte; for '*'
// and '+', going on from `position` + `count` - 1 (fewer repeats, down to none past
// `position`); for '-', taking one more byte at `position`.
struct Choice {
    size_t position;
    size_t count;
    uint32_t item;
};

constexpr size_t kInlineChoices = 32;

struct Match {
    lua_State* L;
    PatternState* state;
    size_t steps;  // since the last charge
    const Program* program;
    const Item* items;
    const ByteSet* sets;
    const unsigned char* pattern;  // the text the items' offsets are in
    const unsigned char* subject;
    size_t length;
    Choice* choices;
    size_t capacity;
    int choiceSlot;  // the stack slot that keeps a grown choice stack alive
    Capture captures[kMaxCaptures];
    Choice inlineChoices[kInlineChoices];
};

void chargeSteps(Match& m) {
    const size_t steps = m.steps;
    m.steps = 0;
    if (m.state->charge) m.state->charge(m.L, steps);
}

inline void spend(Match& m, size_t steps) {
    m.steps += steps;
    if (m.steps >= kPatternChargeSteps) chargeSteps(m);
}

// Starts a call: the steps left over from earlier calls, and a stack slot for the
// choices in case they outgrow the frame.
void begin(Match& m, lua_State* L, PatternState* state) {
    m.L = L;
    m.state = state;
    m.steps = state->uncharged;
    state->uncharged = 0;
    m.choices = m.inlineChoices;
    m.capacity = kInlineChoices;
    lua_pushnil(L);
    m.choiceSlot = lua_gettop(L);
}

void finish(Match& m) { m.state->uncharged += m.steps; }

void usePattern(Match& m, const Program* program, const unsigned char* pattern) {
    m.program = program;
    m.items = program->items;
    m.sets = program->sets;
    m.pattern = pattern;
}

void useSubject(Match& m, const char* subject, size_t length) {
    m.subject = reinterpret_cast<const unsigned char*>(subject);
    m.length = length;
}

void describe(Program* program, const Translator& translator) {
    program->items = translator.items;
    program->sets = translator.sets;
    program->quantified = translator.quantified;
    program->captures = translator.captures;
    std::memcpy(program->kinds, translator.kinds, sizeof(program->kinds));
}

// Translates the pattern into `space` when it fits there (and `space` is given), or
// else into a userdata left on the stack. The translation is charged a step a byte.
const Program* translate(Match& m, const unsigned char* pattern, size_t length, ProgramSpace* space) {
    // Items and their offsets are 32-bit; no state's memory holds such a pattern anyway.
    if (length >= UINT32_MAX) luaL_error(m.L, "pattern too long");
    spend(m, length);
    Translator first(pattern, length, space ? space->items : nullptr, space ? std::size(space->items) : 0,
                     space ? space->sets : nullptr, space ? std::size(space->sets) : 0);
    first.translate();
    Program* program = nullptr;
    if (space && first.fitted()) {
        program = &space->program;
        describe(program, first);
    } else {
        void* block = lua_newuserdata(m.L, sizeof(Program) + first.itemCount * sizeof(Item) +
                                                first.setCount * sizeof(ByteSet));
        program = static_cast<Program*>(block);
        auto* items = reinterpret_cast<Item*>(program + 1);
        Translator exact(pattern, length, items, first.itemCount, reinterpret_cast<ByteSet*>(items + first.itemCount),
                         first.setCount);
        exact.translate();
        describe(program, exact);
    }
    usePattern(m, program, pattern);
    return program;
}

void growChoices(Match& m) {
    // One choice per quantified item at most is ever pending.
    size_t capacity = m.capacity * 2;
    if (capacity > m.program->quantified && m.program->quantified > m.capacity) capacity = m.program->quantified;
    auto* grown = static_cast<Choice*>(lua_newuserdata(m.L, capacity * sizeof(Choice)));
    std::memcpy(grown, m.choices, m.capacity * sizeof(Choice));
    lua_replace(m.L, m.choiceSlot);
    m.choices = grown;
    m.capacity = capacity;
}

inline void pushChoice(Match& m, size_t& depth, uint32_t item, size_t position, size_t count) {
    if (depth == m.capacity) growChoices(m);
    m.choices[depth++] = Choice{position, count, item};
}

inline bool matchesByte(const Match& m, const Item& item, unsigned char c) {
    switch (item.op) {
    case kByte: return c == item.a;
    case kAny: return true;
    case kClass: return ((kClasses.bits[c] & item.arg) != 0) != (item.a != 0);
    default: return contains(m.sets[item.arg], c);
    }
}

// How many bytes from `from` on the item matches in a row.
size_t runOf(Match& m, const Item& item, size_t from) {
    size_t i = from;
    if (item.op == kAny) {
        i = m.length;
    } else {
        while (i < m.length && matchesByte(m, item, m.subject[i])) ++i;
    }
    spend(m, i - from);
    return i - from;
}

// The end of the balanced run that opens at `s`, or kNoMatch. The closing byte is
// looked for first, so "%baa" ends at the next 'a'.
size_t balanceEnd(Match& m, const Item& item, size_t s) {
    size_t open = 1;
    size_t i = s + 1;
    for (; i < m.length; ++i) {
        if (m.subject[i] == item.b) {
            if (--open == 0) break;
        } else if (m.subject[i] == item.a) {
            ++open;
        }
    }
    spend(m, i - s);
    return i < m.length ? i + 1 : kNoMatch;
}

// The end of the first match that starts at `start`, or kNoMatch. The matcher goes
// through the items in order; where an item could take more or fewer bytes, the way
// the library tries first is taken and the others are kept as a choice. A way that
// fails resumes the latest choice, so the match found is the library's.
size_t matchAt(Match& m, size_t start) {
    const Item* const items = m.items;
    const unsigned char* const subject = m.subject;
    const size_t n = m.length;
    size_t depth = 0;
    size_t s = start;
    uint32_t k = 0;
    for (;;) {
        if (++m.steps >= kPatternChargeSteps) chargeSteps(m);
        const Item& item = items[k];
        switch (item.op) {
        case kEnd: return s;
        case kError: luaL_error(m.L, "%s", kMessages[item.arg]); return kNoMatch;
        case kOpen:
        case kPosition:
            m.captures[item.a].start = s;
            ++k;
            continue;
        case kClose:
            m.captures[item.a].length = s - m.captures[item.a].start;
            ++k;
            continue;
        case kEndAnchor:
            if (s == n) {
                ++k;
                continue;
            }
            break;
        case kLiteral: {
            const size_t length = literalLength(item);
            if (n - s >= length && std::memcmp(m.pattern + item.arg, subject + s, length) == 0) {
                s += length;
                spend(m, length - 1);
                ++k;
                continue;
            }
            break;
        }
        case kBalance:
            if (s < n && subject[s] == item.a) {
                const size_t end = balanceEnd(m, item, s);
                if (end != kNoMatch) {
                    s = end;
                    ++k;
                    continue;
                }
            }
            break;
        case kFrontier: {
            // Before the subject and at its end, the byte seen is a zero.
            const ByteSet& set = m.sets[item.arg];
            if (!contains(set, s > 0 ? subject[s - 1] : 0) && contains(set, s < n ? subject[s] : 0)) {
                ++k;
                continue;
            }
            break;
        }
        case kBackReference: {
            const Capture& capture = m.captures[item.a];
            if (n - s >= capture.length && std::memcmp(subject + capture.start, subject + s, capture.length) == 0) {
                s += capture.length;
                spend(m, capture.length);
                ++k;
                continue;
            }
            break;
        }
        case kNever: break;
        default:
            switch (item.quantifier) {
            case kOnce:
                if (s < n && matchesByte(m, item, subject[s])) {
                    ++s;
                    ++k;
                    continue;
                }
                break;
            case kOptional:
                if (s < n && matchesByte(m, item, subject[s])) {
                    pushChoice(m, depth, k, s, 0);
                    ++s;
                }
                ++k;
                continue;
            case kGreedy: {
                const size_t run = runOf(m, item, s);
                if (run > 0) pushChoice(m, depth, k, s, run);
                s += run;
                ++k;
                continue;
            }
            case kAtLeastOnce:
                if (s < n && matchesByte(m, item, subject[s])) {
                    const size_t run = runOf(m, item, s + 1);
                    if (run > 0) pushChoice(m, depth, k, s + 1, run);
                    s += 1 + run;
                    ++k;
                    continue;
                }
                break;
            default:  // kLazy: none first
                pushChoice(m, depth, k, s, 0);
                ++k;
                continue;
            }
            break;
        }
        // This way failed: resume the latest choice that has a way left.
        for (;;) {
            if (depth == 0) return kNoMatch;
            if (++m.steps >= kPatternChargeSteps) chargeSteps(m);
            Choice& choice = m.choices[depth - 1];
            const Item& chosen = items[choice.item];
            k = choice.item + 1;
            if (chosen.quantifier == kOptional) {
                s = choice.position;
                --depth;
                break;
            }
            if (chosen.quantifier == kLazy) {
                if (choice.position < n && matchesByte(m, chosen, subject[choice.position])) {
                    s = ++choice.position;
                    break;
                }
                --depth;
                continue;
            }
            s = choice.position + --choice.count;
            if (choice.count == 0) --depth;
            break;
        }
    }
}

// Whether a match must start with a byte that the first item matches: then the
// positions where it cannot start are skipped at once.
bool startsWithByte(const Match& m) {
    const Item& first = m.items[0];
    if (first.op == kLiteral) return true;
    return first.op >= kByte && (first.quantifier == kOnce || first.quantifier == kAtLeastOnce);
}

// The first position from `from` on where a match can start, by its first byte, or
// kNoMatch (never the end of the subject: no byte is there).
size_t nextStart(Match& m, size_t from) {
    const Item& first = m.items[0];
    size_t i = from;
    if (first.op == kLiteral || first.op == kByte) {
        const unsigned char byte = first.op == kLiteral ? m.pattern[first.arg] : first.a;
        const void* hit = std::memchr(m.subject + from, byte, m.length - from);
        i = hit ? size_t(static_cast<const unsigned char*>(hit) - m.subject) : m.length;
    } else {
        while (i < m.length && !matchesByte(m, first, m.subject[i])) ++i;
    }
    spend(m, i - from);
    return i < m.length ? i : kNoMatch;
}

// The first match from `from` on (only at `from` when anchored): its end, and its
// start in `start`; kNoMatch when there is none.
size_t search(Match& m, size_t from, bool anchored, size_t* start) {
    const bool skip = !anchored && startsWithByte(m);
    for (size_t s = from;; ++s) {
        if (skip) {
            s = nextStart(m, s);
            if (s == kNoMatch) return kNoMatch;
        }
        const size_t end = matchAt(m, s);
        if (end != kNoMatch) {
            *start = s;
            return end;
        }
        if (anchored || s >= m.length) return kNoMatch;
    }
}

// Capture `index` of the match [s, e), or the whole match for index 0 of a pattern
// without captures.
void pushCapture(Match& m, uint32_t index, size_t s, size_t e) {
    if (index >= m.program->captures) {
        if (index != 0) luaL_error(m.L, "invalid capture index");
        lua_pushlstring(m.L, reinterpret_cast<const char*>(m.subject) + s, e - s);
        return;
    }
    const Capture& capture = m.captures[index];
    switch (m.program->kinds[index]) {
    case kUnfinished: luaL_error(m.L, "unfinished capture"); break;
    case kPositionCapture: lua_pushinteger(m.L, lua_Integer(capture.start + 1)); break;
    default: lua_pushlstring(m.L, reinterpret_cast<const char*>(m.subject) + capture.start, capture.length);
    }
}

int pushCaptures(Match& m, size_t s, size_t e, bool wholeWhenNone) {
    const uint32_t count = m.program->captures == 0 && wholeWhenNone ? 1 : m.program->captures;
    luaL_checkstack(m.L, int(count), "too many captures");
    for (uint32_t i = 0; i < count; ++i) pushCapture(m, i, s, e);
    return int(count);
}

PatternState* stateOf(lua_State* L) { return static_cast<PatternState*>(lua_touserdata(L, lua_upvalueindex(1))); }

// A position from the end when negative; before the start is 0.
ptrdiff_t fromEnd(lua_Integer position, size_t length) {
    if (position < 0) position += lua_Integer(length) + 1;
    return position < 0 ? 0 : position;
}

// The first place of `needle` in `haystack`, which is at least as long. A short needle
// is looked for by its first byte, which costs no set-up; a long one by memmem, whose
// time stays linear however the two repeat themselves.
const char* plainSearch(const char* haystack, size_t length, const char* needle, size_t needleLength) {
    constexpr size_t kShortNeedle = 16;
    if (needleLength > kShortNeedle) {
        return static_cast<const char*>(memmem(haystack, length, needle, needleLength));
    }
    const char* const last = haystack + (length - needleLength);
    for (const char* at = haystack; at <= last; ++at) {
        at = static_cast<const char*>(std::memchr(at, needle[0], size_t(last - at) + 1));
        if (!at) return nullptr;
        if (std::memcmp(at + 1, needle + 1, needleLength - 1) == 0) return at;
    }
    return nullptr;
}

// find's search for the pattern as plain bytes, charged a step a byte it passes.
int findPlain(lua_State* L, const char* subject, size_t length, size_t from, const char* text, size_t textLength) {
    const char* hit = nullptr;
    if (textLength == 0) {
        hit = subject + from;
    } else if (textLength <= length - from) {
        hit = plainSearch(subject + from, length - from, text, textLength);
    }
    PatternState* state = stateOf(L);
    state->uncharged += hit ? size_t(hit - subject) - from + textLength : length - from;
    if (state->uncharged >= kPatternChargeSteps) {
        const size_t steps = state->uncharged;
        state->uncharged = 0;
        if (state->charge) state->charge(L, steps);
    }
    if (!hit) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushinteger(L, hit - subject + 1);
    lua_pushinteger(L, lua_Integer(size_t(hit - subject) + textLength));
    return 2;
}

int findOrMatch(lua_State* L, bool find) {
    size_t length = 0;
    size_t patternBytes = 0;
    const char* subject = luaL_checklstring(L, 1, &length);
    const char* pattern = luaL_checklstring(L, 2, &patternBytes);
    ptrdiff_t init = fromEnd(luaL_optinteger(L, 3, 1), length) - 1;
    if (init < 0) {
        init = 0;
    } else if (size_t(init) > length) {
        init = ptrdiff_t(length);
    }
    const size_t from = size_t(init);
    // The library reads a pattern up to its first zero byte; only a plain search
    // looks for the whole string.
    if (find && (lua_toboolean(L, 4) || !std::strpbrk(pattern, "^$*+?.([%-"))) {
        return findPlain(L, subject, length, from, pattern, patternBytes);
    }
    Match m;
    begin(m, L, stateOf(L));
    useSubject(m, subject, length);
    const bool anchored = pattern[0] == '^';
    const auto* text = reinterpret_cast<const unsigned char*>(pattern) + anchored;
    ProgramSpace space;
    translate(m, text, std::strlen(pattern) - anchored, &space);
    size_t start = 0;
    const size_t end = search(m, from, anchored, &start);
    if (end == kNoMatch) {
        finish(m);
        lua_pushnil(L);
        return 1;
    }
    int results = 0;
    if (find) {
        lua_pushinteger(L, lua_Integer(start + 1));
        lua_pushinteger(L, lua_Integer(end));
        results = 2 + pushCaptures(m, start, end, false);
    } else {
        results = pushCaptures(m, start, end, true);
    }
    finish(m);
    return results;
}

int find(lua_State* L) { return findOrMatch(L, true); }
int match(lua_State* L) { return findOrMatch(L, false); }

// gmatch's iterator. Upvalues: the state, the subject, the pattern, its program (nil
// when it fits in the frame: translating it again costs less than keeping a userdata
// per loop), and where the next search starts. A '^' is a plain byte here, as in the
// library.
int gmatchNext(lua_State* L) {
    size_t length = 0;
    const char* subject = lua_tolstring(L, lua_upvalueindex(2), &length);
    size_t patternLength = 0;
    const auto* pattern = reinterpret_cast<const unsigned char*>(lua_tolstring(L, lua_upvalueindex(3), &patternLength));
    Match m;
    begin(m, L, stateOf(L));
    useSubject(m, subject, length);
    ProgramSpace space;
    if (lua_isnil(L, lua_upvalueindex(4))) {
        translate(m, pattern, std::strlen(reinterpret_cast<const char*>(pattern)), &space);
    } else {
        usePattern(m, static_cast<const Program*>(lua_touserdata(L, lua_upvalueindex(4))), pattern);
    }
    const bool skip = startsWithByte(m);
    for (size_t s = size_t(lua_tointeger(L, lua_upvalueindex(5))); s <= length; ++s) {
        if (skip) {
            s = nextStart(m, s);
            if (s == kNoMatch) break;
        }
        const size_t end = matchAt(m, s);
        if (end != kNoMatch) {
            // After an empty match the next search starts a byte further on.
            lua_pushinteger(L, lua_Integer(end == s ? end + 1 : end));
            lua_replace(L, lua_upvalueindex(5));
            finish(m);
            return pushCaptures(m, s, end, true);
        }
    }
    finish(m);
    return 0;
}

int gmatch(lua_State* L) {
    luaL_checkstring(L, 1);
    const auto* pattern = reinterpret_cast<const unsigned char*>(luaL_checkstring(L, 2));
    const size_t length = std::strlen(reinterpret_cast<const char*>(pattern));
    lua_settop(L, 2);
    Match m;
    begin(m, L, stateOf(L));
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    ProgramSpace space;
    if (translate(m, pattern, length, &space) == &space.program) lua_pushnil(L);
    lua_pushinteger(L, 0);
    finish(m);
    lua_pushcclosure(L, gmatchNext, 5);
    return 1;
}

// A replacement string: '%0' is the whole match, '%1'..'%9' the captures, '%' and any
// other byte that byte. Its bytes are charged as steps, so that a long one with
// empty captures cannot run long producing nothing.
void addExpanded(Match& m, luaL_Buffer* b, size_t s, size_t e) {
    size_t length = 0;
    const char* text = lua_tolstring(m.L, 3, &length);
    spend(m, length);
    size_t i = 0;
    while (i < length) {
        const auto* percent = static_cast<const char*>(std::memchr(text + i, '%', length - i));
        const size_t plainEnd = percent ? size_t(percent - text) : length;
        luaL_addlstring(b, text + i, plainEnd - i);
        if (!percent) break;
        // Lua strings end with a zero byte, which a '%' at the very end takes.
        const unsigned char next = static_cast<unsigned char>(text[plainEnd + 1]);
        if (next < '0' || next > '9') {
            luaL_addchar(b, char(next));
        } else if (next == '0') {
            luaL_addlstring(b, reinterpret_cast<const char*>(m.subject) + s, e - s);
        } else {
            pushCapture(m, uint32_t(next - '1'), s, e);
            luaL_addvalue(b);
        }
        i = plainEnd + 2;
    }
}

void addReplacement(Match& m, luaL_Buffer* b, size_t s, size_t e, int type) {
    lua_State* L = m.L;
    if (type == LUA_TNUMBER || type == LUA_TSTRING) {
        addExpanded(m, b, s, e);
        return;
    }
    if (type == LUA_TFUNCTION) {
        lua_pushvalue(L, 3);
        const int arguments = pushCaptures(m, s, e, true);
        lua_call(L, arguments, 1);
    } else {
        pushCapture(m, 0, s, e);
        lua_gettable(L, 3);
    }
    if (!lua_toboolean(L, -1)) {
        // false or nil keeps the match as it was
        lua_pop(L, 1);
        lua_pushlstring(L, reinterpret_cast<const char*>(m.subject) + s, e - s);
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b);
}

int gsub(lua_State* L) {
    size_t length = 0;
    const char* subject = luaL_checklstring(L, 1, &length);
    const char* pattern = luaL_checkstring(L, 2);
    const int type = lua_type(L, 3);
    const int most = luaL_optint(L, 4, lua_Integer(length + 1));
    luaL_argcheck(L, type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TFUNCTION || type == LUA_TTABLE, 3,
                  "string/function/table expected");
    Match m;
    begin(m, L, stateOf(L));
    useSubject(m, subject, length);
    const bool anchored = pattern[0] == '^';
    ProgramSpace space;
    translate(m, reinterpret_cast<const unsigned char*>(pattern) + anchored, std::strlen(pattern) - anchored, &space);
    // The program and the choices sit below the buffer, which owns the stack above.
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    const bool skip = !anchored && startsWithByte(m);
    size_t s = 0;
    int count = 0;
    while (count < most) {
        if (skip) {
            const size_t next = nextStart(m, s);
            if (next == kNoMatch) break;
            luaL_addlstring(&b, subject + s, next - s);
            s = next;
        }
        const size_t end = matchAt(m, s);
        if (end != kNoMatch) {
            ++count;
            addReplacement(m, &b, s, end, type);
        }
        if (end != kNoMatch && end > s) {
            s = end;
        } else if (s < length) {
            luaL_addchar(&b, subject[s++]);
        } else {
            break;
        }
        if (anchored) break;
    }
    luaL_addlstring(&b, subject + s, length - s);
    luaL_pushresult(&b);
    lua_pushinteger(L, count);
    finish(m);
    return 2;
}

}  // namespace patterns
}  // namespace

void installLuaPatterns(lua_State* L, PatternCharge charge) {
    const int top = lua_gettop(L);
    auto* state = static_cast<patterns::PatternState*>(lua_newuserdata(L, sizeof(patterns::PatternState)));
    state->charge = charge;
    state->uncharged = 0;
    const int stateIndex = lua_gettop(L);
    // The library's table as it registered it, and the strings' __index: the same
    // table unless something replaced one of them.
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, LUA_STRLIBNAME);
    } else {
        lua_pushnil(L);
    }
    const int library = lua_gettop(L);
    lua_pushliteral(L, "");
    if (lua_getmetatable(L, -1)) {
        lua_getfield(L, -1, "__index");
    } else {
        lua_pushnil(L);
    }
    const int index = lua_gettop(L);
    const int tables[] = {library, index};
    static const luaL_Reg kFunctions[] = {
        {"find", patterns::find},
        {"match", patterns::match},
        {"gmatch", patterns::gmatch},
        {"gsub", patterns::gsub},
    };
    for (const luaL_Reg& function : kFunctions) {
        lua_pushvalue(L, stateIndex);
        lua_pushcclosure(L, function.func, 1);
        for (int table : tables) {
            if (!lua_istable(L, table)) continue;
            // gfind is gmatch under its old name, where the library keeps it.
            if (std::strcmp(function.name, "gmatch") == 0) {
                lua_getfield(L, table, "gfind");
                const bool hasOldName = !lua_isnil(L, -1);
                lua_pop(L, 1);
                if (hasOldName) {
                    lua_pushvalue(L, -1);
                    lua_setfield(L, table, "gfind");
                }
            }
            lua_pushvalue(L, -1);
            lua_setfield(L, table, function.name);
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
}

}  // namespace kestrel
